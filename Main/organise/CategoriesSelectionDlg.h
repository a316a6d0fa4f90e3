#pragma once

#include <QDialog>

// The picker of the category feature that does not exist; only "管理类别" does something.
class CCategoriesSelectionDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CCategoriesSelectionDlg(QWidget* parent = nullptr);
};
