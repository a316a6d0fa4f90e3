#pragma once

#include <QDialog>

// The category feature does not exist; this dialog shows its place and does nothing.
class CManageCategoriesDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CManageCategoriesDlg(QWidget* parent = nullptr);
};
