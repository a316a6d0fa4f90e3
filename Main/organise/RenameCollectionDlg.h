#pragma once

#include "ui/DialogSeams.h"

#include <QDialog>
#include <QString>

class QLineEdit;

// A new name for a smart collection; the caller stores it after OK.
class CRenameCollectionDlg : public QDialog
{
    Q_OBJECT
public:
    CRenameCollectionDlg(const QString& name, DialogSeams& seams, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    // An empty name keeps the dialog open.
    void accept() override;

    QString Name;

private:
    DialogSeams& m_seams;
    QLineEdit* m_edit;
};
