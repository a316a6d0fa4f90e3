/*
 * Edits one tag name in a line edit prefilled from the caller's string, which holds the new text
 * only after OK.
 */
#include "organise/TagsEditTagDlg.h"

#include "ui/DialogButtons.h"
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

CTagsEditTagDlg::CTagsEditTagDlg(QString& name, QWidget* parent)
    : QDialog(parent), m_name(name), m_edit(new QLineEdit(name, this))
{
    setWindowTitle(tr("编辑标签"));
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

void CTagsEditTagDlg::accept()
{
    // Cancel never reaches this point, so the caller's string then stays as it was.
    m_name = m_edit->text();
    QDialog::accept();
}
