#include "app/LibraryOpening.h"

#include "store/dbfiles/DatabaseSideFiles.h"
#include "store/dbfiles/ReplacingWrite.h"
#include "store/files/DataFolder.h"
#include "store/host/StoreError.h"
#include "store/host/UserInteraction.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/LibraryFileCheck.h"
#include "store/tables/RowFileRefusal.h"

#include <QFile>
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

bool CreateEmptyLibraryFile(const QString& path)
{
    ReplacingWrite write(path);
    if (!write.open() || !write.commit())
        return false;
    const QString created = QFileInfo(path).canonicalFilePath();
    for (const QLatin1String suffix : kDatabaseSideFileSuffixes)
        QFile::remove(created + suffix);
    return true;
}

QString TargetRefusalInLibrary(const QString& libraryPath, const QString& target)
{
    CLibraryDatabase library;
    if (libraryPath.isEmpty() || !library.OpenReader(libraryPath))
        return WriteTargetRefusal(nullptr, target);
    const QString refusal = WriteTargetRefusal(&library, target);
    try {
        library.Close();
    } catch (const StoreError&) {
    }
    return refusal;
}

QString StartLibraryPath(IStoreHost& host)
{
    return GetAppDataFolder(host) + QStringLiteral("开始.db");
}

QString choose(const Chooser& chooser, IUserInteraction& user, Choice choice, const QString& title,
               const QString& folder, QWidget* owner)
{
    if (chooser)
        return chooser(choice, title, folder);
    const QString libraries = QStringLiteral("TWK Files (*.twk);;All Files(*.*)");
    switch (choice) {
    case Choice::SaveLibrary:
        return user.saveFileName(owner, title, libraries, folder, QStringLiteral("twk"));
    case Choice::OpenLibrary:
        return user.openFileName(owner, title, libraries, folder);
    case Choice::OpenArchive:
        return user.openFileName(owner, title, QStringLiteral("ZIP (*.zip);;All Files(*.*)"), folder);
    case Choice::Folder:
        return user.folderName(owner, title, folder);
    }
    return {};
}

} // namespace LibraryOpening
