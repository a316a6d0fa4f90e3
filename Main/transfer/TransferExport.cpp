#include "transfer/TransferExport.h"

#include "transfer/ZipWriter.h"

#include "store/dbfiles/LibraryBackup.h"
#include "store/dbfiles/PathIdentity.h"
#include "store/dbfiles/ReplacingWrite.h"
#include "store/files/DataFolder.h"
#include "store/files/DiskFull.h"
#include "store/host/StoreError.h"
#include "store/host/StoreHost.h"
#include "store/jobs/StoreJob.h"
#include "store/properties/DocumentProperties.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/FileLocations.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RowFileRefusal.h"
#include "store/tables/TFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace {

constexpr int kMaxNameBytes = 255;

QString tr(const char* text)
{
    return QCoreApplication::translate("TransferExport", text);
}

QString Failure(const QString& name, const QString& reason)
{
    return QStringLiteral("%1：%2").arg(name, reason);
}

// Asked without opening the file: closing any descriptor of a database this process holds open
// would drop the connection's locks on it.
bool IsReadableFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st = {};
    return ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(native.constData(), R_OK) == 0;
}

// One look at the file answers both whether it can be read and whether it is an open database.
bool AddToArchive(ZipWriter& writer, const QString& entry, const QString& path, const QString& name,
                  ExportReport& report)
{
    switch (writer.AddFileChecked(entry, path)) {
    case ZipWriter::AddResult::Added:
        return true;
    case ZipWriter::AddResult::Unreadable:
        report.failed << Failure(name, tr("无法读取 %1").arg(path));
        return false;
    case ZipWriter::AddResult::Refused:
        break;
    }
    report.failed << Failure(name, tr("无法加入存档"));
    return false;
}

struct FileRow
{
    int id = 0;
    QString path;
    QString name;
};

// The rows of the ids in the given order; ids without a row are left out.
QList<FileRow> LoadRows(LibraryContext& context, const QList<int>& fileIds)
{
    QList<FileRow> rows;
    for (int id : fileIds) {
        CTFiles record(&context);
        if (record.SelectByID(id) && record.rowLoaded())
            rows << FileRow{record.idFile, record.Path, record.Name};
    }
    return rows;
}

} // namespace

QString SafeOutputName(const QString& name)
{
    QString safe;
    for (const QChar c : name) {
        if (c == '/' || c == '\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            safe += '_';
        else
            safe += c;
    }
    safe = safe.trimmed();
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        return tr("未命名");
    if (safe.toUtf8().size() <= kMaxNameBytes)
        return safe;
    // Shorten the stem and keep a short extension.
    const int dot = safe.lastIndexOf('.');
    QString extension = dot > 0 && safe.size() - dot <= 16 ? safe.mid(dot) : QString();
    QString stem = safe.left(safe.size() - extension.size());
    while (!stem.isEmpty() && (stem + extension).toUtf8().size() > kMaxNameBytes) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + extension;
}

QString ZipArchivePath(const QString& path)
{
    const int at = path.toUpper().indexOf(QLatin1String(".ZIP"));
    return at <= 0 ? path + QStringLiteral(".zip") : path;
}

QString UniqueName(const QString& name, QStringList& taken)
{
    QString candidate = name;
    const int dot = name.lastIndexOf('.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1; taken.contains(candidate); ++n)
        candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
    taken << candidate;
    return candidate;
}

namespace {

// The exports' work, on the job's connection when they run on one.
ExportReport exportToFolder(LibraryContext& context, const QList<int>& fileIds, const QString& folder)
{
    ExportReport report;
    QString root = folder;
    while (root.size() > 1 && root.endsWith('/'))
        root.chop(1);
    if (!QDir().mkpath(root)) {
        report.error = tr("无法创建文件夹 %1").arg(root);
        return report;
    }
    report.ok = true;
    const QList<FileRow> rows = LoadRows(context, fileIds);
    const auto progress = context.host->beginProgress(tr("将文件导出到文件夹..."), int(rows.size()));
    for (const FileRow& row : rows) {
        progress->setText(row.name);
        progress->step();
        if (progress->cancelled()) {
            report.cancelled = true;
            break;
        }
        const QString target = root + '/' + SafeOutputName(row.name);
        if (PathIdentity::of(target) == PathIdentity::of(row.path)) {
            report.failed << Failure(row.name, tr("源文件与目标相同"));
            continue;
        }
        if (!IsReadableFile(row.path)) {
            report.failed << Failure(row.name, tr("无法读取 %1").arg(row.path));
            continue;
        }
        // A file of that name is replaced, unless it is a row's file (another's, or this row's own
        // under another spelling), an open database or one of the program's own.
        if (const QString refusal = WriteTargetRefusal(context.database, target); !refusal.isEmpty()) {
            report.failed << Failure(row.name, refusal);
            continue;
        }
        if (!CopyFileReplacing(row.path, target)) {
            report.failed << Failure(row.name, CopyFailureMessage(root, QFileInfo(row.path).size(),
                                                                  tr("无法写入 %1").arg(target)));
            continue;
        }
        // The library's properties go into the copy, never into the library's own file.
        CTFiles record(&context);
        if (record.SelectByID(row.id) && record.rowLoaded())
            WriteRowProperties(record, target, *context.properties);
        ++report.exported;
    }
    return report;
}

ExportReport exportToZip(LibraryContext& context, const QList<int>& fileIds, const QString& archivePath,
                         const QByteArray& password, bool deleteOnCancel)
{
    ExportReport report;
    const QString path = ZipArchivePath(archivePath);
    if (const QString refusal = WriteTargetRefusal(context.database, path); !refusal.isEmpty()) {
        report.error = refusal;
        return report;
    }
    const QList<FileRow> rows = LoadRows(context, fileIds);
    const auto progress = context.host->beginProgress(tr("将文件导出到 ZIP 存档中..."), int(rows.size()) + 1);
    ZipWriter writer;
    if (!writer.Create(path, password)) {
        report.error = tr("无法创建 ZIP 文件");
        return report;
    }
    QStringList taken;
    for (const FileRow& row : rows) {
        progress->setText(row.name);
        progress->step();
        if (progress->cancelled()) {
            report.cancelled = true;
            break;
        }
        if (!AddToArchive(writer, UniqueName(SafeOutputName(row.name), taken), row.path, row.name, report))
            continue;
        ++report.exported;
    }
    if (report.cancelled && deleteOnCancel) {
        writer.Discard();
        report.exported = 0;
        return report;
    }
    progress->setText(path);
    // After a cancel that keeps the entries so far, the archive is written whole.
    const auto goOn = [&](double) { return !progress->cancelled(); };
    if (!writer.Close(report.cancelled ? std::function<bool(double)>() : goOn)) {
        report.error = tr("无法写入 ZIP 文件 %1：%2").arg(path, writer.errorText());
        report.exported = 0;
        return report;
    }
    report.ok = true;
    return report;
}

ExportReport exportLibraryFiles(LibraryContext& context, const QList<int>& fileIds,
                                const QString& archivePath, const QString& workFolder,
                                const QByteArray& password)
{
    ExportReport report;
    const QString path = ZipArchivePath(archivePath);
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT) {
        report.error = tr("无法创建 ZIP 文件");
        return report;
    }
    if (const QString refusal = WriteTargetRefusal(context.database, path); !refusal.isEmpty()) {
        report.error = refusal;
        return report;
    }
    if (!context.database || !context.database->isOpen()) {
        report.error = tr("文件库未打开");
        return report;
    }
    const QString libraryName = SafeOutputName(QFileInfo(context.database->path()).fileName());
    const QString snapshotFolder = workFolder + '/' + MakeGuidName();
    if (!QDir().mkpath(snapshotFolder)) {
        report.error = tr("无法创建文件夹 %1").arg(snapshotFolder);
        return report;
    }
    const QString snapshot = snapshotFolder + '/' + libraryName;
    // Whatever happens below, the snapshot and its folder go.
    struct Cleanup
    {
        QString folder;
        ~Cleanup() { QDir(folder).removeRecursively(); }
    } cleanup{snapshotFolder};

    // The snapshot is consistent even while the assistant writes to the library.
    if (!CopyLibraryFile(context.database->path(), snapshot, CopyDurability::Scratch)) {
        report.error = tr("无法复制文件库数据库");
        return report;
    }
    CLibraryDatabase copy;
    QList<FileLocation> files;
    if (!copy.Open(snapshot) || !LoadFileLocations(copy, files)) {
        report.error = tr("无法读取文件库数据库");
        return report;
    }
    // The copy is read back into the archive and then removed: waiting for the disk buys nothing.
    copy.SkipDiskSyncs();
    // Only the exported item's files move into the archive; the other rows keep their paths.
    const QSet<int> exported(fileIds.cbegin(), fileIds.cend());
    files.removeIf([&exported](const FileLocation& file) { return !exported.contains(file.id); });

    const auto progress = context.host->beginProgress(tr("将文件导出到 ZIP 存档..."), int(files.size()) + 2);
    ZipWriter writer;
    if (!writer.Create(path, password)) {
        report.error = tr("无法创建 ZIP 文件");
        return report;
    }
    // Every exported row gets a relative path, also those whose file is missing, so that the import's
    // prefixing makes every path name where the file would lie.
    QList<QPair<int, QString>> newPaths;
    newPaths.reserve(files.size());
    for (const FileLocation& file : files) {
        progress->setText(file.name);
        progress->step();
        if (progress->cancelled()) {
            report.cancelled = true;
            writer.Discard();
            return report;
        }
        const QString entry = MakeGuidName() + '/' + SafeOutputName(file.name);
        newPaths << qMakePair(file.id, entry);
        if (!AddToArchive(writer, entry, file.path, file.name, report))
            continue;
        ++report.exported;
    }
    bool closed = false;
    try {
        closed = SetFilePaths(copy, newPaths) && copy.Close();
    } catch (const StoreError&) {
        closed = false;
    }
    if (!closed) {
        writer.Discard();
        report.exported = 0;
        report.error = tr("无法写入文件库数据库");
        return report;
    }
    if (!writer.AddFile(libraryName, snapshot)) {
        writer.Discard();
        report.exported = 0;
        report.error = tr("无法加入存档");
        return report;
    }
    progress->setText(path);
    if (!writer.Close([&](double) { return !progress->cancelled(); })) {
        report.cancelled = progress->cancelled();
        report.exported = 0;
        if (!report.cancelled)
            report.error = tr("无法写入 ZIP 文件 %1：%2").arg(path, writer.errorText());
        return report;
    }
    report.ok = true;
    return report;
}

// An export only reads the library: it runs as a job with a read-only connection of its own, or
// here when it cannot.
ExportReport runExport(LibraryContext& context, const std::function<ExportReport(LibraryContext&)>& work)
{
    ExportReport report;
    if (!StoreJob::runOnLibrary(context, StoreJob::Access::Read,
                                [&](LibraryContext& job) { report = work(job); }))
        report = work(context);
    return report;
}

} // namespace

ExportReport ExportSelectionToFolder(LibraryContext& context, const QList<int>& fileIds,
                                     const QString& folder)
{
    return runExport(context, [&](LibraryContext& job) { return exportToFolder(job, fileIds, folder); });
}

ExportReport ExportSelectionToZip(LibraryContext& context, const QList<int>& fileIds,
                                  const QString& archivePath, const QByteArray& password, bool deleteOnCancel)
{
    return runExport(context, [&](LibraryContext& job) {
        return exportToZip(job, fileIds, archivePath, password, deleteOnCancel);
    });
}

ExportReport ExportLibraryFilesToZip(LibraryContext& context, const QList<int>& fileIds,
                                     const QString& archivePath, const QString& workFolder,
                                     const QByteArray& password)
{
    return runExport(context, [&](LibraryContext& job) {
        return exportLibraryFiles(job, fileIds, archivePath, workFolder, password);
    });
}
