/*
 * Asks for a collection name and keeps it in Name only when OK passes, so after Cancel Name still
 * holds the constructor's name.
 */
#include "organise/RenameCollectionDlg.h"

#include "ui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

CRenameCollectionDlg::CRenameCollectionDlg(const QString& name, DialogSeams& seams, QWidget* parent)
    : QDialog(parent), Name(name), m_seams(seams), m_edit(new QLineEdit(name, this))
{
    setWindowTitle(tr("重命名分类"));
    m_edit->setObjectName(QStringLiteral("edit1227"));
    QDialogButtonBox* buttons = MakeOkCancelButtons(this, tr("确认"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

void CRenameCollectionDlg::accept()
{
    const QString text = m_edit->text();
    // A name of blanks shows as nothing in the tree.
    if (text.trimmed().isEmpty()) {
        m_seams.user->message(tr("分类名称不能为空"), tr("重命名分类"), IStoreHost::Warning);
        m_edit->setFocus();
        return;
    }
    // Name takes the text untrimmed; only an all-blank text is refused.
    Name = text;
    QDialog::accept();
}
