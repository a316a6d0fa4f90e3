#pragma once

#include "ui/DialogSeams.h"

#include <QDialog>
#include <QString>

struct LibraryContext;
class QLineEdit;

// A new shown name for one library entry; the file on disk keeps its name.
class CRenameFileDlg : public QDialog
{
    Q_OBJECT
public:
    CRenameFileDlg(const QString& name, int fileId, LibraryContext& context, DialogSeams& seams,
                   QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    // An empty name or a failed update keeps the dialog open.
    void accept() override;

    QString Name;
    int FileId;

private:
    LibraryContext& m_context;
    DialogSeams& m_seams;
    QLineEdit* m_edit;
};
