#include "app/LibraryOpening.h"

#include "store/files/DataFolder.h"
#include "store/schema/LibraryFileCheck.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace LibraryOpening {

FileKind CheckLibraryFile(const QString& path)
{
    switch (::CheckLibraryFile(path)) {
    case LibraryFileKind::Library:
        return FileKind::Library;
    case LibraryFileKind::Empty:
        return FileKind::Empty;
    case LibraryFileKind::Missing:
        return FileKind::Missing;
    case LibraryFileKind::NotLibrary:
        break;
    }
    return FileKind::NotLibrary;
}

QString StartLibraryPath(IStoreHost& host)
{
    return GetAppDataFolder(host) + QStringLiteral("开始.db");
}

QString choose(const Chooser& chooser, Choice choice, const QString& title, const QString& folder,
               QWidget* owner)
{
    if (chooser)
        return chooser(choice, title, folder);
    const QString libraries = QStringLiteral("TWK Files (*.twk);;All Files(*.*)");
    switch (choice) {
    case Choice::SaveLibrary: {
        QFileDialog dialog(owner, title, folder, libraries);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("twk"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    case Choice::OpenLibrary:
        return QFileDialog::getOpenFileName(owner, title, folder, libraries);
    case Choice::OpenArchive:
        return QFileDialog::getOpenFileName(owner, title, folder,
                                            QStringLiteral("ZIP (*.zip);;All Files(*.*)"));
    case Choice::Folder:
        return QFileDialog::getExistingDirectory(owner, title, folder);
    }
    return {};
}

} // namespace LibraryOpening
