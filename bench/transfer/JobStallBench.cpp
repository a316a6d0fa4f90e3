// The window's longest stall while the long roads run as jobs, on a library of 10,000 files (or
// the count given), with the program's own progress windows (offscreen):
//   bench_transfer_stalls [FOLDER [COUNT [ROAD]]]     ROAD: only the roads whose name holds it
// A timer of the window's thread asks to tick every millisecond; for each road the line gives the
// road's time, the ticks and the longest gap between two ticks while the job ran. FOLDER keeps the
// library between runs; remove it when done.

#include "transfer/libraryarchive/LibraryArchiveImport.h"

#include "transfer/TransferExport.h"
#include "transfer/ZipImport.h"

#include "propertyreaders/DocumentPropertyAccess.h"
#include "store/host/StoreHost.h"
#include "store/intake/AddFileOptions.h"
#include "store/intake/RepositoryImport.h"
#include "store/jobs/StoreJob.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/FileListQuery.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"
#include "transfer/ZipExtractor.h"
#include "ui/QtUserInteraction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// A store host that keeps the library's data folders under FOLDER, prints messages to stderr and
// answers every question with Ok, so no road waits on a dialog.
class BenchHost : public DefaultStoreHost
{
public:
    BenchHost(IUserInteraction& user, const QString& folder) : DefaultStoreHost(&user), m_folder(folder) {}
    QString dataFolder(const QString& sub) override
    {
        // Gives FOLDER/data/SUB/ with a trailing slash, creating it on the way; when the folder
        // cannot be made the result is an empty string.
        const QString folder = m_folder + "/data/" + sub + '/';
        return QDir().mkpath(folder) ? folder : QString();
    }
    // Nothing waits on a message box.
    void message(const QString& text, const QString&, Icon, QWidget* = nullptr) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    int ask(const QString&, const QString&, Buttons, Icon, QWidget* = nullptr) override { return Ok; }

private:
    QString m_folder;
};

// A library in its folder, open, with its context.
struct Library
{
    // The library file's folder is made first, so a fresh FOLDER can be opened. The context holds
    // pointers to this object's own members, so a Library must not be copied or moved and must
    // outlive every use of its context.
    Library(IStoreHost& host, const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        // A failed open does not stop construction; callers check opened.
        opened = database.Open(path);
        context.database = &database;
        context.specialFolders = &specialFolders;
        context.libraryPath = path;
        context.host = &host;
        context.properties = &properties;
    }
    CLibraryDatabase database;
    QStringList specialFolders;
    DocumentPropertyAccess properties;
    LibraryContext context;
    bool opened = false;
};

// Returns at once when the library file exists, so a kept FOLDER is reused as it is, whatever
// COUNT is given now.
bool MakeLibrary(IStoreHost& host, const QString& folder, int count)
{
    const QString path = folder + "/lib/Bench.twk";
    if (QFileInfo::exists(path))
        return true;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        // Files are spread over 100 subfolders by i % 100, e.g. file 250 goes to src/d50.
        const QString file = QStringLiteral("%1/src/d%2/file%3.txt").arg(folder).arg(i % 100).arg(i);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        const QByteArray line = QByteArray("line of document ") + QByteArray::number(i) + '\n';
        // Sizes run from about 2 KB to 20 KB: for i = 1 the line is 19 bytes and (2048 + 7919) /
        // 19 = 524 copies, 9,956 bytes.
        out.write(line.repeated((2048 + (i * 7919) % 18432) / line.size()));
        paths << file;
    }
    Library library(host, path);
    RepositoryInfo info;
    info.context = &library.context;
    // Success needs an open database and every written file imported.
    return library.opened && ImportFilesToRepository(paths, nullptr, info, true) == count;
}

struct Stall
{
    qint64 ms = 0;
    int ticks = 0;
    qint64 longestGap = 0;
    // gapEndedAt is when the longest gap closed, so it can be tied to a phase of the road.
    qint64 gapEndedAt = 0; // ms since the road began
};

// The road runs on this thread, so the 1 ms timer fires only when the road's own code runs the
// event loop. Ticks count only while a store job runs; each counted tick after the first measures
// the gap since the one before.
Stall Measure(const std::function<bool()>& road, bool& ok)
{
    Stall stall;
    QElapsedTimer sinceTick;
    QElapsedTimer whole;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!StoreJob::running())
            return;
        // E.g. counted ticks at 5 ms and 37 ms after the start give a gap of 32 ms that ended at
        // 37 ms.
        if (stall.ticks++ > 0 && sinceTick.elapsed() > stall.longestGap) {
            stall.longestGap = sinceTick.elapsed();
            stall.gapEndedAt = whole.elapsed();
        }
        sinceTick.start();
    });
    timer.start();
    whole.start();
    ok = road();
    stall.ms = whole.elapsed();
    return stall;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString folder = QDir(args.value(0, QDir::tempPath() + "/pellam-stall-bench")).absolutePath();
    const int count = args.value(1, "10000").toInt();
    QtUserInteraction user;
    BenchHost host(user, folder);
    if (!MakeLibrary(host, folder, count)) {
        std::fprintf(stderr, "could not make the library in %s\n", qPrintable(folder));
        return 1;
    }
    Library library(host, folder + "/lib/Bench.twk");
    // Every file of the library; the export roads expect to export exactly count of them.
    const QList<int> ids = FileIdsOfCollectionItem(&library.context, CollectionItemData::kAllFiles);
    const QString work = folder + "/work";

    // Order matters: the zip import reads the archive written by the export to a zip archive, and
    // the library archive's import reads the archive's export, all under work, which is removed at
    // the end.
    const std::pair<const char*, std::function<bool()>> roads[] = {
        {"export to a folder",
         [&] {
             // The first road clears work, dropping what an earlier run left.
             RemoveFolderTree(work);
             return ExportSelectionToFolder(library.context, ids, work + "/folder").exported == count;
         }},
        {"export to a zip archive",
         [&] {
             QDir().mkpath(work);
             return ExportSelectionToZip(library.context, ids, work + "/selection.zip", {}, true).exported ==
                    count;
         }},
        {"zip import",
         [&] {
             Library target(host, work + "/target/Target.twk");
             RepositoryInfo info;
             info.context = &target.context;
             ZipImportResult result;
             ImportZipIntoLibrary(AddFileOptions(), info, work + "/selection.zip", {}, &result);
             return result.added == count;
         }},
        {"the library archive's export",
         [&] {
             return ExportLibraryFilesToZip(library.context, ids, work + "/library.zip", work, {}).exported ==
                    count;
         }},
        {"the library archive's import",
         [&] {
             QDir().mkpath(work + "/dest");
             QString opened;
             return ImportLibraryFromZip(work + "/dest", work + "/library.zip", {}, &opened, host) &&
                    !opened.isEmpty();
         }},
    };
    bool all = true;
    // The program's window is up and painted before any road starts: fonts and styles are loaded.
    QLabel window(QStringLiteral("沛澜智慧文档管理"));
    window.show();
    {
        QEventLoop painted;
        // 200 ms of events let the window show and paint before any road is timed.
        QTimer::singleShot(200, &painted, &QEventLoop::quit);
        painted.exec();
    }
    // A road runs only when its name contains ROAD (case-sensitive); an empty ROAD runs them all.
    const QString only = args.value(2);
    for (const auto& [name, road] : roads) {
        if (!only.isEmpty() && !QString::fromUtf8(name).contains(only))
            continue;
        bool ok = false;
        const Stall stall = Measure(road, ok);
        all = all && ok;
        std::printf("%s of %d files: %lld ms, %d ticks, longest gap %lld ms (ended at %lld ms)%s\n", name,
                    count, stall.ms, stall.ticks, stall.longestGap, stall.gapEndedAt, ok ? "" : " (failed)");
        // Each line shows at once, also when stdout goes to a file.
        std::fflush(stdout);
    }
    RemoveFolderTree(work);
    // Exit code 1 when any road run failed or the library could not be made.
    return all ? 0 : 1;
}
