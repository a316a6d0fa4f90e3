/*
 * Asks what to do about one missing library file, with two buttons that end the dialog as accepted
 * or rejected.
 */
#include "browser/missingfiles/MissingFileDlg.h"

#include "browser/missingfiles/MissingDialogLayout.h"

#include <QPushButton>

CMissingFileDlg::CMissingFileDlg(const QString& path, QWidget* parent) : QDialog(parent), m_path(path)
{
    // The window cuts a long path, not the dialog.
    setWindowTitle(tr("Missing file - %1").arg(path));
    m_remove = new QPushButton(tr("移除"));
    m_remove->setObjectName(QStringLiteral("button1"));
    m_relocate = new QPushButton(tr("更新位置"));
    m_relocate->setObjectName(QStringLiteral("button2"));
    LayOutMissingDialog(this, tr("您想删除对此文件的引用或使用新位置并更新到程序吗？"), m_remove, m_relocate);
    // Remove accepts and relocate rejects, so Escape and closing the window read as relocate.
    connect(m_remove, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_relocate, &QPushButton::clicked, this, &QDialog::reject);
}
