/*
 * Turns what lies at a library path into FileKind and into the user's messages, and prepares files
 * for the library commands. An empty file becomes a new library, and write targets are checked
 * against a library opened only for reading. File names come from an injected chooser or from the
 * user's dialogs. Texts are translated in the LibraryOpening context.
 */
#include "app/LibraryOpening.h"

#include "store/dbfiles/DatabaseSideFiles.h"
#include "store/dbfiles/ReplacingWrite.h"
#include "store/files/DataFolder.h"
#include "store/host/StoreError.h"
#include "store/host/UserInteraction.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/LibraryFileCheck.h"
#include "store/tables/RowFileRefusal.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace LibraryOpening {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LibraryOpening", text);
}

} // namespace

FileKind CheckLibraryFile(const QString& path)
{
    // NotLibrary falls through to the return below, which also covers any value outside the
    // switch.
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

QString TroubleText(LibraryTrouble trouble, const QString& path)
{
    switch (trouble) {
    case LibraryTrouble::None:
        break;
    case LibraryTrouble::Missing:
        return tr("找不到文件库：%1").arg(path);
    case LibraryTrouble::NotLibrary:
        return tr("这个文件不是文件库，无法打开：%1").arg(path);
    case LibraryTrouble::Damaged:
        return tr("文件库已损坏，无法打开：%1").arg(path);
    case LibraryTrouble::ReadOnlyFolder:
        return tr("文件库所在的文件夹是只读的，无法打开：%1").arg(path);
    case LibraryTrouble::NewerFormat:
        return tr("此文件库由较新版本的程序创建，本程序只能查看，不能修改：%1").arg(path);
    }
    // None, and any unlisted value, has no text.
    return {};
}

bool DropsFromReopenList(LibraryTrouble trouble)
{
    return trouble == LibraryTrouble::Missing || trouble == LibraryTrouble::NotLibrary;
}

bool CreateEmptyLibraryFile(const QString& path)
{
    ReplacingWrite write(path);
    // Nothing at path is replaced unless both the open and the commit succeed.
    if (!write.open() || !write.commit())
        return false;
    // Side files are looked up beside the canonical path, so a path through a symbolic link clears
    // the journals beside the real file.
    const QString created = QFileInfo(path).canonicalFilePath();
    for (const QLatin1String suffix : kDatabaseSideFileSuffixes)
        QFile::remove(created + suffix);
    return true;
}

QString TargetRefusalInLibrary(const QString& libraryPath, const QString& target)
{
    CLibraryDatabase library;
    // An empty path or an unreadable library falls back to the check without library rows.
    if (libraryPath.isEmpty() || !library.OpenReader(libraryPath))
        return WriteTargetRefusal(nullptr, target);
    const QString refusal = WriteTargetRefusal(&library, target);
    // A failure while closing is ignored, since the refusal is already worked out.
    try {
        library.Close();
    } catch (const StoreError&) {
    }
    return refusal;
}

QString StartLibraryPath(IStoreHost& host)
{
    // No separator is added, so the data folder's path has to end in one.
    return GetAppDataFolder(host) + QStringLiteral("开始.db");
}

QString choose(const Chooser& chooser, IUserInteraction& user, Choice choice, const QString& title,
               const QString& folder, QWidget* owner)
{
    // A set chooser replaces every dialog and is not given the owner window.
    if (chooser)
        return chooser(choice, title, folder);
    const QString libraries = QStringLiteral("TWK Files (*.twk);;All Files(*.*)");
    switch (choice) {
    case Choice::SaveLibrary:
        // Saving offers the twk filter, with "twk" as the default suffix.
        return user.saveFileName(owner, title, libraries, folder, QStringLiteral("twk"));
    case Choice::OpenLibrary:
        return user.openFileName(owner, title, libraries, folder);
    case Choice::OpenArchive:
        return user.openFileName(owner, title, QStringLiteral("ZIP (*.zip);;All Files(*.*)"), folder);
    case Choice::Folder:
        return user.folderName(owner, title, folder);
    }
    // Reached only for a choice outside the enum.
    return {};
}

} // namespace LibraryOpening
