#include "ui/FileDialogs.h"

#include "ui/NameOnlyIconProvider.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QTemporaryDir>

namespace {

// Where the choosers were left last; a chooser given no folder starts there, as Qt's own would.
QString& lastFolder()
{
    static QString folder;
    return folder;
}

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
    // Made on an empty folder of its own, so that its model lists nothing before it has the
    // name-only icon provider (Qt's own provider reads listed files to learn their types, on the
    // model's thread, from the moment a folder is set); the platform's dialogs are not used, as
    // they read listed files too.
    const QTemporaryDir empty;
    auto dialog =
        std::make_unique<QFileDialog>(owner, caption, empty.isValid() ? empty.path() : QDir::rootPath());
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
    startIn(*dialog, start.isEmpty() ? (lastFolder().isEmpty() ? QDir::currentPath() : lastFolder()) : start);
    // The empty folder is no place to go back to.
    dialog->setHistory({});
    QFileDialog* made = dialog.get();
    QObject::connect(made, &QFileDialog::finished, made,
                     [made] { lastFolder() = made->directory().absolutePath(); });
    return dialog;
}

void ListByNameOnly(QFileSystemModel& model)
{
    model.setIconProvider(&NameOnlyIconProvider::shared());
}
