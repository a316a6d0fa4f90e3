/*
 * Checks the text, renames the entry through RenameFileEntry, and only then updates Name and
 * reports FileId through the seams.
 */
#include "organise/RenameFileDlg.h"

#include "store/tables/LibraryContext.h"
#include "store/tables/OrganiseEdits.h"
#include "ui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

CRenameFileDlg::CRenameFileDlg(const QString& name, int fileId, LibraryContext& context, DialogSeams& seams,
                               QWidget* parent)
    : QDialog(parent), Name(name), FileId(fileId), m_context(context), m_seams(seams),
      m_edit(new QLineEdit(name, this))
{
    setWindowTitle(tr("重新命名文件"));
    QDialogButtonBox* buttons = MakeOkCancelButtons(this, tr("确认"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

void CRenameFileDlg::accept()
{
    const QString text = m_edit->text();
    // Only an empty text is refused, so a name made of blanks passes, unlike in the collection
    // rename.
    if (text.isEmpty()) {
        m_seams.user->message(tr("文件名不能为空"), QString(), IStoreHost::Error);
        m_edit->setFocus();
        return;
    }
    // A failed rename keeps the dialog open with Name unchanged and no change reported.
    if (!RenameFileEntry(m_context.database, FileId, text)) {
        m_seams.user->message(tr("无法重新命名文件"), QString(), IStoreHost::Error);
        m_edit->setFocus();
        return;
    }
    Name = text;
    m_seams.fileChanged(FileId);
    QDialog::accept();
}
