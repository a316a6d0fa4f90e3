#include "AddMultipleTagsDlg.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

CAddMultipleTagsDlg::CAddMultipleTagsDlg(QWidget* parent) : QDialog(parent), m_edit(new QPlainTextEdit(this))
{
    setWindowTitle(tr("添加多个标签"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAddMultipleTagsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAddMultipleTagsDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

void CAddMultipleTagsDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_edit->setFocus();
}

void CAddMultipleTagsDlg::accept()
{
    Text = m_edit->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QDialog::accept();
}
