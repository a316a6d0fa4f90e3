#include "ui/FileDialogs.h"

#include "ui/NameOnlyIconProvider.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>

namespace {

void startIn(QFileDialog& dialog, const QString& start)
{
    if (start.isEmpty())
        return;
    const QFileInfo info(start);
    if (info.isDir()) {
        dialog.setDirectory(info.absoluteFilePath());
        return;
    }
    if (QFileInfo(info.absolutePath()).isDir())
        dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
}

} // namespace

std::unique_ptr<QFileDialog> MakeFileDialog(FileDialogKind kind, QWidget* owner, const QString& caption,
                                            const QString& filter, const QString& start)
{
    // Made without a folder, so that nothing is listed before it has the name-only icon provider;
    // the platform's dialogs are not used, as they read listed files to learn their types.
    auto dialog = std::make_unique<QFileDialog>(owner, caption);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setIconProvider(&NameOnlyIconProvider::shared());
    switch (kind) {
    case FileDialogKind::OpenOne:
        dialog->setFileMode(QFileDialog::ExistingFile);
        // Only reads: the chooser offers no renaming or deleting of the files it shows.
        dialog->setOption(QFileDialog::ReadOnly);
        break;
    case FileDialogKind::OpenSeveral:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogKind::Save:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        break;
    case FileDialogKind::Folder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (!filter.isEmpty())
        dialog->setNameFilter(filter);
    startIn(*dialog, start);
    return dialog;
}

void ListByNameOnly(QFileSystemModel& model)
{
    model.setIconProvider(&NameOnlyIconProvider::shared());
}
