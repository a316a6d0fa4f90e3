// The library archive against the usual tools, on a library of 10,000 files (or the count given).
//   bench_transfer_archive [FOLDER [COUNT]]        makes the library once, then prints one line
//                                                  with export, import, zip -r and unzip times
//   bench_transfer_archive export FOLDER           only the export (for timing from outside)
//   bench_transfer_archive import FOLDER [DEST]    only the import, into the empty folder DEST or
//                                                  else into FOLDER/dest, emptied first; prints
//                                                  the emptying's and the import's times on stderr
// Timed from outside against unzip, FOLDER/dest's emptying counts too, as the removal of unzip's
// last output does on its side; but the import leaves a folder for every file to remove and
// unzip 100. For a whole-process figure without either removal give both sides a new folder, e.g.
//   sh -c 'exec bench_transfer_archive import FOLDER "$(mktemp -d FOLDER/a.XXXXXX)"'
//   sh -c 'exec unzip -qo FOLDER/ref.zip -d "$(mktemp -d FOLDER/b.XXXXXX)"'
// The files are small texts of 2 to 20 KB in 100 folders; the library is in direct mode.

#include "transfer/libraryarchive/LibraryArchiveImport.h"

#include "transfer/TransferExport.h"

#include "propertyreaders/DocumentPropertyAccess.h"
#include "store/host/StoreHost.h"
#include "store/intake/RepositoryImport.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/FileListQuery.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"
#include "transfer/ZipExtractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace {

class BenchHost : public DefaultStoreHost
{
public:
    explicit BenchHost(const QString& folder) : m_folder(folder) {}
    QString dataFolder(const QString& sub) override
    {
        const QString folder = m_folder + "/data/" + sub + '/';
        return QDir().mkpath(folder) ? folder : QString();
    }
    void message(const QString& text, const QString&, Icon, QWidget* = nullptr) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }

private:
    QString m_folder;
};

QString LibraryPath(const QString& folder)
{
    return folder + "/lib/Bench.twk";
}

bool MakeLibrary(IStoreHost& host, const QString& folder, int count)
{
    if (QFileInfo::exists(LibraryPath(folder)))
        return true;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/src/d%2/file%3.txt").arg(folder).arg(i % 100).arg(i);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        const QByteArray line = QByteArray("line of document ") + QByteArray::number(i) + '\n';
        file.write(line.repeated((2048 + (i * 7919) % 18432) / line.size()));
        paths << path;
    }
    QDir().mkpath(folder + "/lib");
    CLibraryDatabase database;
    if (!database.Open(LibraryPath(folder)))
        return false;
    QStringList specialFolders;
    LibraryContext context;
    context.database = &database;
    context.specialFolders = &specialFolders;
    context.libraryPath = LibraryPath(folder);
    DocumentPropertyAccess properties;
    context.host = &host;
    context.properties = &properties;
    RepositoryInfo info;
    info.context = &context;
    return ImportFilesToRepository(paths, nullptr, info, true) == count;
}

bool Export(IStoreHost& host, const QString& folder)
{
    QFile::remove(folder + "/out.zip");
    CLibraryDatabase database;
    if (!database.Open(LibraryPath(folder)))
        return false;
    LibraryContext context;
    context.database = &database;
    context.libraryPath = LibraryPath(folder);
    context.host = &host;
    const ExportReport report =
        ExportLibraryFilesToZip(context, FileIdsOfCollectionItem(&context, CollectionItemData::kAllFiles),
                                folder + "/out.zip", folder + "/work", {});
    return report.ok && report.failed.isEmpty();
}

// An empty destination for the import; not part of what is timed.
void ClearImport(const QString& folder)
{
    RemoveFolderTree(folder + "/dest");
    QDir().mkpath(folder + "/dest");
}

bool Import(IStoreHost& host, const QString& folder, const QString& destination)
{
    QString library;
    return ImportLibraryFromZip(destination, folder + "/out.zip", {}, &library, host) && !library.isEmpty();
}

bool Tool(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool single = !args.isEmpty() && (args.first() == "export" || args.first() == "import");
    const QString folder =
        QDir(single ? args.value(1) : args.value(0, QDir::tempPath() + "/pellam-transfer-bench"))
            .absolutePath();
    BenchHost host(folder);
    if (single) {
        if (!QFileInfo::exists(LibraryPath(folder)))
            return 2;
        if (args.first() == "export")
            return Export(host, folder) ? 0 : 1;
        if (args.size() > 2)
            return Import(host, folder, QDir(args.at(2)).absolutePath()) ? 0 : 1;
        QElapsedTimer timer;
        timer.start();
        ClearImport(folder);
        const qint64 clearMs = timer.restart();
        const bool imported = Import(host, folder, folder + "/dest");
        std::fprintf(stderr, "emptying the destination %lld ms, import %lld ms\n", clearMs, timer.elapsed());
        return imported ? 0 : 1;
    }
    const int count = args.value(1, "10000").toInt();
    if (!MakeLibrary(host, folder, count)) {
        std::fprintf(stderr, "could not make the library in %s\n", qPrintable(folder));
        return 1;
    }
    // What a step leaves from an earlier run is removed before its timer starts, for both sides.
    QElapsedTimer timer;
    timer.start();
    const bool exported = Export(host, folder);
    const qint64 exportMs = timer.elapsed();
    ClearImport(folder);
    timer.restart();
    const bool imported = exported && Import(host, folder, folder + "/dest");
    const qint64 importMs = timer.elapsed();
    QFile::remove(folder + "/ref.zip");
    timer.restart();
    const bool zipped = Tool("zip", {"-qr", folder + "/ref.zip", "src"}, folder);
    const qint64 zipMs = timer.elapsed();
    RemoveFolderTree(folder + "/udest");
    timer.restart();
    const bool unzipped =
        zipped && Tool("unzip", {"-qo", folder + "/ref.zip", "-d", folder + "/udest"}, folder);
    const qint64 unzipMs = timer.elapsed();
    std::printf(
        "library archive of %d files: export %lld ms, import %lld ms; zip -r %lld ms, unzip %lld ms%s\n",
        count, exportMs, importMs, zipMs, unzipMs,
        exported && imported && zipped && unzipped ? "" : " (a step failed)");
    return exported && imported ? 0 : 1;
}
