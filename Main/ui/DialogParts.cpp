/*
 * Shared dialog helpers: a caption, a translated OK/Cancel box and a way to run nested dialogs
 * through the library's host.
 */
#include "ui/DialogParts.h"

#include "store/host/StoreHost.h"
#include "store/tables/LibraryContext.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QObject>
#include <QPushButton>

namespace DialogParts {

QString Caption()
{
    return QObject::tr("沛澜智慧文档管理");
}

QDialogButtonBox* OkCancel(QDialog* dialog)
{
    // Parented to dialog, which owns and deletes the box.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QObject::tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QObject::tr("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

IUserInteraction* UserOf(const LibraryContext* context)
{
    // A null context has no host.
    return context ? context->host : nullptr;
}

int RunNested(const LibraryContext* context, QDialog& dialog)
{
    IUserInteraction* user = UserOf(context);
    // Without a host the dialog is never shown and counts as Rejected.
    return user ? user->run(dialog) : int(QDialog::Rejected);
}

} // namespace DialogParts
