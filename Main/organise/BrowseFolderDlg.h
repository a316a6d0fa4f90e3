/*
 * Declares the folder picker whose public fields take the caller's values before show and hold the
 * user's choice after OK.
 */
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QFileSystemModel;
class QTreeView;

// A folder tree with a box for sub-folders.
class CBrowseFolderDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CBrowseFolderDlg(QWidget* parent = nullptr);

    void accept() override;
    QTreeView* tree() const { return m_tree; }

    QString Path;
    bool IncludeSubfolders = true;
    int ShowSubfolderOption = 1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QFileSystemModel* m_model;
    QTreeView* m_tree;
    QCheckBox* m_subfolders;
};
