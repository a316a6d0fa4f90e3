#include "TagsEditTagDlg.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

CTagsEditTagDlg::CTagsEditTagDlg(QString& name, QWidget* parent)
    : QDialog(parent), m_name(name), m_edit(new QLineEdit(name, this))
{
    setWindowTitle(tr("编辑标签"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTagsEditTagDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTagsEditTagDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

void CTagsEditTagDlg::accept()
{
    m_name = m_edit->text();
    QDialog::accept();
}
