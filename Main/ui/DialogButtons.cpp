/*
 * Makes a dialog's OK and Cancel button box and binds them to its accept and reject.
 */
#include "ui/DialogButtons.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>

QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog, const QString& okText)
{
    auto* buttons = new QDialogButtonBox(dialog);
    // An empty okText falls back to the translated default.
    buttons->addButton(okText.isEmpty() ? QCoreApplication::translate("DialogButtons", "确定") : okText,
                       QDialogButtonBox::AcceptRole);
    buttons->addButton(QCoreApplication::translate("DialogButtons", "取消"), QDialogButtonBox::RejectRole);
    // accept and reject are virtual: a dialog's own OK runs.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The box is a child of dialog, which deletes it.
    return buttons;
}
