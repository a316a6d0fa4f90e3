/*
 * Imports files into the library, either from a folder or from a ZIP archive. For an archive, it
 * reads the entry list and extracts the entries into a new folder under a cancellable progress. It
 * then warns about skipped entries, gathers the extracted files and passes them to
 * ImportFilesToRepository. In direct mode (repositoryFlag 0), the folder is made under the app
 * data Imports folder and keeps only the files that became rows. Otherwise, extraction goes to a
 * temp folder that is removed afterwards.
 */
#include "ZipImport.h"

#include "store/files/DataFolder.h"
#include "store/host/StoreHost.h"
#include "store/intake/AddFileOptions.h"
#include "store/intake/RepositoryImport.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ZipImport", text);
}

// Direct-mode imports keep their files here, one folder per import.
constexpr char kImportsFolder[] = "Imports";

} // namespace

bool ImportFolderIntoLibrary(RepositoryInfo& info, const QString& folder, bool includeSubfolders,
                             const AddFileOptions& options)
{
    QStringList paths;
    if (!GatherFilesForImport(folder, includeSubfolders, paths, *info.context->host))
        return false;
    // True only when at least one file was added. A failed gathering of files gives false before
    // any import is tried.
    return ImportFilesToRepository(paths, &options, info, false) > 0;
}

bool ImportZipIntoLibrary(const AddFileOptions& options, RepositoryInfo& info, const QString& archivePath,
                          const QByteArray& password, ZipImportResult* result)
{
    ZipImportResult local;
    // The caller's result is optional. It is reset to defaults here, so every early return reports
    // only what this call did.
    ZipImportResult& outcome = result ? *result : local;
    outcome = {};
    if (!info.context)
        return false;
    const QString caption = tr("沛澜智慧文档管理");
    QList<ZipEntryInfo> entries;
    if (!ReadZipEntries(archivePath, entries)) {
        info.context->host->message(tr("无法读取 ZIP 存档 %1。").arg(archivePath), caption,
                                    IStoreHost::Error);
        return false;
    }
    // opened is set only once the entry list could be read, so a false return with opened set
    // means a later step failed.
    outcome.opened = true;

    const bool direct = info.context->repositoryFlag == 0;
    const QString parent = direct ? GetAppDataFolder(*info.context->host, QString::fromLatin1(kImportsFolder))
                                  : QDir::tempPath();
    // For example, "docs.zip" in direct mode gives the stem "docs-", while the temp-folder mode
    // always uses "TZ".
    const QString stem = direct ? QFileInfo(archivePath).completeBaseName() + '-' : QStringLiteral("TZ");
    // An empty parent, meaning no app data folder, counts as a failure to create the folder.
    const QString folder = parent.isEmpty() ? QString() : MakePrivateFolder(parent, stem);
    if (folder.isEmpty()) {
        info.context->host->message(tr("无法创建解压文件夹。"), caption, IStoreHost::Error);
        return false;
    }

    ZipExtraction extraction;
    {
        const auto progress =
            info.context->host->beginProgress(tr("提取 Zip 存档中..."), int(entries.size()));
        ZipExtractOptions extractOptions;
        // The callback answers whether extraction should go on: false once the user cancels the
        // progress. The progress is scoped to this block.
        extractOptions.progress = [&](int, const QString& name) {
            progress->setText(tr("整理文件 %1").arg(name));
            progress->step();
            return !progress->cancelled();
        };
        extraction = ExtractZip(archivePath, password, folder, extractOptions);
    }
    outcome.skipped = extraction.skipped;
    if (!extraction.skipped.isEmpty()) {
        info.context->host->message(
            tr("以下条目未能从 ZIP 存档中提取：\n%1").arg(DescribeSkippedEntries(extraction.skipped)),
            caption, IStoreHost::Warning);
    }

    QStringList paths;
    // The result is ignored: whatever extraction produced, even after a cancel, is still gathered
    // and imported.
    GatherFilesForImport(folder, true, paths, *info.context->host);
    outcome.added = paths.isEmpty() ? 0 : ImportFilesToRepository(paths, &options, info, false);

    if (direct && outcome.added > 0) {
        // Keep what became rows; the rest (ignored types, known files) goes.
        CTFiles lookup(info.context);
        for (const QString& path : paths) {
            // A negative id means the file did not become a row, for example because of an ignored
            // type or an already known file.
            if (lookup.FindIDByPath(path) < 0)
                QFile::remove(path);
        }
        RemoveEmptyFolders(folder);
        outcome.keptFolder = folder;
    } else {
        // When nothing was added, or the import was not direct, the whole extraction folder is
        // removed.
        RemoveFolderTree(folder);
    }
    return outcome.added > 0;
}
