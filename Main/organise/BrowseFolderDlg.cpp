/*
 * Folder picker built on a file system model that lists only directories, shown as a tree with a
 * single name column. The public fields Path, IncludeSubfolders and ShowSubfolderOption are
 * applied to the controls at show time and read back into Path and IncludeSubfolders at OK.
 */
#include "organise/BrowseFolderDlg.h"

#include "ui/DialogButtons.h"
#include "ui/FileDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QTreeView>
#include <QVBoxLayout>

CBrowseFolderDlg::CBrowseFolderDlg(QWidget* parent)
    : QDialog(parent), m_model(new QFileSystemModel(this)), m_tree(new QTreeView(this)),
      m_subfolders(new QCheckBox(tr("包括子文件夹"), this))
{
    setWindowTitle(tr("浏览文件夹"));
    ListByNameOnly(*m_model);
    // Only directories are listed, without the "." and ".." entries.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setRootPath(QDir::rootPath());
    m_tree->setModel(m_model);
    // Every column but the first, the name, is hidden.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->setHeaderHidden(true);
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addWidget(m_subfolders);
    layout->addWidget(buttons);
}

void CBrowseFolderDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The fields are read here rather than in the constructor, so callers can set them between
    // construction and show.
    m_subfolders->setChecked(IncludeSubfolders);
    // A zero ShowSubfolderOption hides the box; IncludeSubfolders is still read back from it at
    // OK.
    m_subfolders->setVisible(ShowSubfolderOption != 0);
    // An empty Path starts the tree at the home folder.
    const QModelIndex start = m_model->index(Path.isEmpty() ? QDir::homePath() : Path);
    m_tree->expand(m_model->index(QDir::rootPath()));
    m_tree->setCurrentIndex(start);
    m_tree->scrollTo(start);
}

void CBrowseFolderDlg::accept()
{
    Path = m_model->filePath(m_tree->currentIndex());
    IncludeSubfolders = m_subfolders->isChecked();
    QDialog::accept();
}
