/*
 * Implements the user interaction with real Qt dialogs: message boxes whose buttons and icons are
 * mapped to and from the interface's values, text input, file choosers made by MakeFileDialog and
 * read through one helper, progress windows backed by DialogStoreProgress, and modal runs of other
 * dialogs. Each chooser returns an empty result when its dialog is not accepted, so a caller
 * cannot tell a cancel from an empty choice.
 */
#include "ui/QtUserInteraction.h"

#include "ui/DialogStoreProgress.h"
#include "ui/FileDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

// OkOnly and any unlisted value give a lone Ok button.
QMessageBox::StandardButtons standardButtons(IUserInteraction::Buttons buttons)
{
    switch (buttons) {
    case IUserInteraction::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case IUserInteraction::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case IUserInteraction::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case IUserInteraction::OkOnly:
        break;
    }
    return QMessageBox::Ok;
}

// NoIcon and any unlisted value give no icon.
QMessageBox::Icon boxIcon(IUserInteraction::Icon icon)
{
    switch (icon) {
    case IUserInteraction::Error:
        return QMessageBox::Critical;
    case IUserInteraction::Question:
        return QMessageBox::Question;
    case IUserInteraction::Warning:
        return QMessageBox::Warning;
    case IUserInteraction::Information:
        return QMessageBox::Information;
    case IUserInteraction::NoIcon:
        break;
    }
    return QMessageBox::NoIcon;
}

// What the user chose in the dialog; nothing when it was cancelled.
QStringList chosen(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

int answer(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return IUserInteraction::Ok;
    case QMessageBox::Yes:
        return IUserInteraction::Yes;
    case QMessageBox::No:
        return IUserInteraction::No;
    default:
        // Any other button, Cancel included, maps to Cancel.
        return IUserInteraction::Cancel;
    }
}

} // namespace

int QtUserInteraction::ask(const QString& text, const QString& caption, Buttons buttons, Icon icon,
                           QWidget* owner)
{
    // An empty caption takes the application's display name; without owner the box belongs to the
    // active window, if there is one.
    QMessageBox box(boxIcon(icon), caption.isEmpty() ? QApplication::applicationDisplayName() : caption, text,
                    standardButtons(buttons), owner ? owner : QApplication::activeWindow());
    FitCaption(box);
    return answer(static_cast<QMessageBox::StandardButton>(box.exec()));
}

void QtUserInteraction::message(const QString& text, const QString& caption, Icon icon, QWidget* owner)
{
    ask(text, caption, OkOnly, icon, owner);
}

QString QtUserInteraction::askText(QWidget* owner, const QString& caption, const QString& label,
                                   const QString& initial)
{
    // QInputDialog::getText returns an empty string when cancelled, so a cancel and an empty entry
    // look the same to the caller.
    return QInputDialog::getText(owner, caption, label, QLineEdit::Normal, initial);
}

QStringList QtUserInteraction::openFileNames(QWidget* owner, const QString& caption, const QString& filter)
{
    // The dialog is destroyed with the temporary unique pointer at the end of this statement,
    // after exec has returned and the files were read.
    return chosen(*MakeFileDialog(FileDialogKind::OpenSeveral, owner, caption, filter, QString()));
}

QString QtUserInteraction::openFileName(QWidget* owner, const QString& caption, const QString& filter,
                                        const QString& start)
{
    // value(0) gives an empty string when the list is empty.
    return chosen(*MakeFileDialog(FileDialogKind::OpenOne, owner, caption, filter, start)).value(0);
}

QString QtUserInteraction::saveFileName(QWidget* owner, const QString& caption, const QString& filter,
                                        const QString& proposed, const QString& suffix)
{
    const std::unique_ptr<QFileDialog> dialog =
        MakeFileDialog(FileDialogKind::Save, owner, caption, filter, proposed);
    // The suffix is appended to a typed name that has none; an empty suffix adds nothing.
    dialog->setDefaultSuffix(suffix);
    return chosen(*dialog).value(0);
}

QString QtUserInteraction::folderName(QWidget* owner, const QString& caption, const QString& start)
{
    return chosen(*MakeFileDialog(FileDialogKind::Folder, owner, caption, QString(), start)).value(0);
}

std::unique_ptr<IStoreProgress> QtUserInteraction::beginProgress(const QString& caption, int maximum)
{
    return std::make_unique<DialogStoreProgress>(caption, maximum);
}

std::unique_ptr<IStoreProgress> QtUserInteraction::beginActivity(const QString& caption)
{
    // A wait without an end to show and nothing to cancel: no bar, no percentage, no button.
    ProgressParams params;
    params.caption = caption;
    params.showCancel = false;
    params.showProgress = false;
    params.showPercent = false;
    // A 60-pixel animation area is shown instead of the bar.
    params.animationHeight = 60;
    return std::make_unique<DialogStoreProgress>(params);
}

int QtUserInteraction::run(QDialog& dialog)
{
    // A folder model of the dialog's own (a file name's completer) lists by name only, as the
    // choosers do; what it lists reaches it once the dialog's loop runs.
    for (QFileSystemModel* model : dialog.findChildren<QFileSystemModel*>())
        ListByNameOnly(*model);
    // Returns exec's result, Accepted or Rejected unless the dialog sets another code.
    return dialog.exec();
}

void FitCaption(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // The title bar's font is the window manager's; the application's bold font is a fair
    // stand-in, with room for the title bar's buttons.
    QFont font = box.font();
    font.setBold(true);
    constexpr int kTitleButtons = 120;
    const int wanted = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleButtons;
    // Adds a full-width spacer row at the bottom of the grid, sized to the caption's bold width
    // plus 120 pixels, so the box cannot shrink below it.
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
}
