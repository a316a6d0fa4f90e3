/*
 * Dialog for entering several tag names in a plain text box, one name per line, whose text is
 * stored in Text when OK is pressed.
 */
#include "organise/AddMultipleTagsDlg.h"

#include "ui/DialogButtons.h"
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

CAddMultipleTagsDlg::CAddMultipleTagsDlg(QWidget* parent) : QDialog(parent), m_edit(new QPlainTextEdit(this))
{
    setWindowTitle(tr("添加多个标签"));
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

void CAddMultipleTagsDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus is set after the base show, so the user can type at once.
    m_edit->setFocus();
}

void CAddMultipleTagsDlg::accept()
{
    Text = m_edit->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QDialog::accept();
}
