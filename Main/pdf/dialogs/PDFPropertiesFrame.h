#pragma once

#include <QWidget>

struct PdfInfoRecord;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The child panel that edits a PdfInfoRecord: title, author, subject and keywords. The
// fast-web-view box and the version box are kept hidden; the version box keeps the version the
// record holds, so that saving never changes a file's version.
class CPDFPropertiesFrame : public QWidget
{
    Q_OBJECT
public:
    // The record is not owned and must outlive the panel.
    explicit CPDFPropertiesFrame(PdfInfoRecord* record, QWidget* parent = nullptr);

    // Record to controls.
    void ShowProperties();
    // Controls to record; true when one of the four texts differs (case counts), else the
    // record is left untouched.
    bool CollectProperties();

private:
    void selectVersion(int minorVersion);

    PdfInfoRecord* record;
    QLineEdit* titleEdit;
    QLineEdit* authorEdit;
    QLineEdit* subjectEdit;
    QLineEdit* keywordsEdit;
    QCheckBox* fastWebViewBox;
    QComboBox* versionBox;
};
