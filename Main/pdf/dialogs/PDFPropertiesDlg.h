#pragma once

#include <QDialog>

class IUserInteraction;
struct PdfInfoRecord;
class CPDFPropertiesFrame;

// The small modal dialog "PDF 属性" that edits a record through a CPDFPropertiesFrame. OK
// collects the controls into the record; Cancel leaves the record as it was.
class CPDFPropertiesDlg : public QDialog
{
    Q_OBJECT
public:
    // The record is not owned and must outlive the dialog.
    explicit CPDFPropertiesDlg(PdfInfoRecord* record, QWidget* parent = nullptr);

    // Runs the dialog through the user interaction; QDialog::Accepted or QDialog::Rejected.
    int DoModal(IUserInteraction& user);

    CPDFPropertiesFrame* frame() const { return propertiesFrame; }

    void accept() override;

private:
    CPDFPropertiesFrame* propertiesFrame;
};
