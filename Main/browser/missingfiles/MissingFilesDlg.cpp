/*
 * Builds the several-files question with the prompt laid out by LayOutMissingDialog. The OK button
 * accepts and the Cancel button rejects. Both buttons get fixed object names so they can be found
 * by name.
 */
#include "browser/missingfiles/MissingFilesDlg.h"

#include "browser/missingfiles/MissingDialogLayout.h"

#include <QPushButton>

CMissingFilesDlg::CMissingFilesDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("丢失文件"));
    m_ok = new QPushButton(tr("确定"));
    m_ok->setObjectName(QStringLiteral("button1"));
    m_cancel = new QPushButton(tr("取消"));
    m_cancel->setObjectName(QStringLiteral("button2"));
    LayOutMissingDialog(this, tr("单击“确定”查看丢失的文件，或单击“取消”取消当前操作。"), m_ok, m_cancel);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}
