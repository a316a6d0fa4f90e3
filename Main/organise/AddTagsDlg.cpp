/*
 * Dialog for entering one tag name, prefilled with InitialText; its extra action button ends it
 * with AddMultiple set instead.
 */
#include "organise/AddTagsDlg.h"

#include "ui/DialogButtons.h"
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CAddTagsDlg::CAddTagsDlg(QWidget* parent) : QDialog(parent), m_edit(new QLineEdit(this))
{
    setWindowTitle(tr("添加标签"));
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    QPushButton* multiple = buttons->addButton(tr("添加多个"), QDialogButtonBox::ActionRole);
    connect(multiple, &QPushButton::clicked, this, &CAddTagsDlg::addMultiple);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

void CAddTagsDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Applied on every show, so an InitialText set after construction is used; the text is
    // selected so that typing replaces it.
    m_edit->setText(InitialText);
    m_edit->selectAll();
    m_edit->setFocus();
}

void CAddTagsDlg::accept()
{
    Text = m_edit->text();
    // Leaving the suggested text unchanged counts as entering no name.
    if (Text == InitialText)
        Text.clear();
    QDialog::accept();
}

void CAddTagsDlg::addMultiple()
{
    // Accepts without touching Text, so the caller must check AddMultiple before reading Text.
    AddMultiple = 1;
    QDialog::accept();
}
