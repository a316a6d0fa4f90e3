// Adds N generated files (small text files and small PDFs) to new libraries in direct and in
// repository mode and prints files per second, next to a raw SQLite insert of the same rows and
// the cost of reading the files' find data.
//
//   bench_intake [N]      (N text files, default 10000, and N/10 PDFs)
//   bench_intake N drop   (only the drop road and its floor, for profiling)
//   bench_intake N prepare DIR    (N text files in DIR/src, and DIR/floor.sql: the library's schema
//                                  and the same rows in one insert transaction, for the sqlite3 shell)
//   bench_intake import SRC OUT [direct|bare]
//                                 (only a folder import of SRC into a new library in the new folder
//                                  OUT, as a folder drop runs it: the gathering, then the intake;
//                                  repository mode unless "direct"; "bare" lists SRC with a bare
//                                  iterator instead of the gathering, a diagnostic; timed from
//                                  outside next to cp -rp, or a find -printf walk, and the shell)
//
// The repository intake against its floor, each run into a new folder, A and B in turn:
//   bench_intake 10000 prepare /tmp/ib
//   A: sh -c 'd=$(mktemp -d /tmp/ib/runs/i.XXXXXX) && exec bench_intake import /tmp/ib/src $d/out'
//   B: sh -c 'd=$(mktemp -d /tmp/ib/runs/f.XXXXXX) && cp -rp /tmp/ib/src $d/copy &&
//             exec sqlite3 $d/new.twk < /tmp/ib/floor.sql'
// and the system calls a file: strace -c -f for A's import and for the cp -rp alone, total / 10000.
// Direct mode: A with "direct" appended, B with find $SRC -printf '%s %T@ %p\n' >/dev/null instead of
// the copy (and the floor's rows naming the source files, as they do).

#include "store/files/FileTime.h"
#include "store/files/FindData.h"
#include "store/intake/FilesIntake.h"
#include "store/intake/RepositoryImport.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TFiles.h"

#include "IntakeTestSupport.h"

#include "Platform/pdf/PdfCoreComponent.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Library
{
    explicit Library(const QString& path, int repositoryFlag)
    {
        if (!database.Open(path)) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
            std::exit(1);
        }
        context.database = &database;
        context.specialFolders = &specialFolders;
        context.repositoryFlag = repositoryFlag;
        context.libraryPath = path;
        context.host = &host;
        context.properties = &properties;
    }
    DefaultStoreHost host;
    DocumentPropertyAccess properties;
    CLibraryDatabase database;
    QStringList specialFolders;
    LibraryContext context;
};

void report(const char* what, qsizetype files, qint64 nanoseconds)
{
    const double seconds = double(nanoseconds) / 1e9;
    std::printf("%-44s %7lld files %9.3f s %10.0f files/s\n", what, static_cast<long long>(files), seconds,
                seconds > 0 ? double(files) / seconds : 0.0);
}

QStringList generate(const QString& folder, int count, bool pdf)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/file_%2.%3")
                                 .arg(folder)
                                 .arg(i, 6, 10, QLatin1Char('0'))
                                 .arg(pdf ? "pdf" : "txt");
        const QByteArray content =
            pdf ? IntakeTest::smallPdf(
                      {{"Title", IntakeTest::pdfString(QStringLiteral("Title %1").arg(i), i % 2)},
                       {"Author", IntakeTest::pdfString(QStringLiteral("Author"), false)}})
                : QByteArray("small text file ") + QByteArray::number(i) + '\n';
        IntakeTest::writeFile(path, content);
        paths << path;
    }
    return paths;
}

// The rows the intake writes, inserted with one prepared statement in one transaction.
qint64 rawInsert(const QString& libraryPath, const QList<WIN32_FIND_DATAW>& found, const QStringList& paths)
{
    Library library(libraryPath, 0);
    sqlite3* db = library.database.db().handle();
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(
        db,
        "insert into Files values (NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', '', '', '', ?, ?, 0, "
        "1, ?, ?, ?, ?)",
        -1, &statement, nullptr);
    FILETIME added;
    GetCurrentFileTime(added);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const WIN32_FIND_DATAW& f = found[i];
        const QString name = QFileInfo(paths[i]).fileName();
        sqlite3_bind_text16(statement, 1, paths[i].utf16(), int(paths[i].size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_text16(statement, 2, name.utf16(), int(name.size() * 2), SQLITE_TRANSIENT);
        const quint32 numbers[] = {f.nFileSizeHigh,
                                   f.nFileSizeLow,
                                   f.ftCreationTime.dwHighDateTime,
                                   f.ftCreationTime.dwLowDateTime,
                                   f.ftLastWriteTime.dwHighDateTime,
                                   f.ftLastWriteTime.dwLowDateTime,
                                   f.ftLastAccessTime.dwHighDateTime,
                                   f.ftLastAccessTime.dwLowDateTime,
                                   f.dwFileAttributes,
                                   added.dwHighDateTime,
                                   added.dwLowDateTime};
        for (int n = 0; n < 11; ++n)
            sqlite3_bind_int64(statement, 3 + n, numbers[n]);
        const QString stamps[] = {FileTimeStampText(f.ftCreationTime), FileTimeStampText(f.ftLastWriteTime),
                                  FileTimeStampText(f.ftLastAccessTime), FileTimeStampText(added)};
        for (int n = 0; n < 4; ++n)
            sqlite3_bind_text16(statement, 14 + n, stamps[n].utf16(), int(stamps[n].size() * 2),
                                SQLITE_TRANSIENT);
        sqlite3_step(statement);
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return timer.nsecsElapsed();
}

qint64 direct(const QString& libraryPath, const QStringList& paths)
{
    Library library(libraryPath, 0);
    CTFiles files(&library.context);
    QElapsedTimer timer;
    timer.start();
    const int added = AddFiles(files, nullptr, paths);
    const qint64 elapsed = timer.nsecsElapsed();
    if (added != paths.size())
        std::fprintf(stderr, "direct mode added %d of %lld\n", added, static_cast<long long>(paths.size()));
    return elapsed;
}

// repositoryFlag 0 is the drop road of a direct-mode library: in place, with source records.
qint64 repository(const QString& libraryPath, const QString& folder, const QStringList& paths,
                  int repositoryFlag = 1)
{
    Library library(libraryPath, repositoryFlag);
    RepositoryInfo info;
    info.context = &library.context;
    info.SetFolder(folder);
    QElapsedTimer timer;
    timer.start();
    const int added = ImportFilesToRepository(paths, nullptr, info, true);
    const qint64 elapsed = timer.nsecsElapsed();
    if (added != paths.size())
        std::fprintf(stderr, "repository mode added %d of %lld\n", added,
                     static_cast<long long>(paths.size()));
    return elapsed;
}

QString sqlText(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// The rows an intake writes, as statements for the shell, after the schema of a new library.
int prepare(const QString& folder, int count)
{
    const QStringList paths = generate(folder + QStringLiteral("/src"), count, false);
    QString sql;
    {
        Library library(folder + QStringLiteral("/schema.twk"), 0);
        CppSQLite3Query schema = library.database.db().Query(
            QStringLiteral("select sql from sqlite_master where sql is not null and name not like "
                           "'sqlite\\_%' escape '\\' order by rowid"));
        for (; !schema.Eof(); schema.NextRow())
            sql += schema.ColumnText(0) + QStringLiteral(";\n");
    }
    QFile::remove(folder + QStringLiteral("/schema.twk"));
    sql += QStringLiteral("begin;\n");
    FILETIME added;
    GetCurrentFileTime(added);
    for (const QString& path : paths) {
        WIN32_FIND_DATAW f;
        ReadFindData(path, f);
        sql += QStringLiteral("insert into Files values (NULL, %1, %2")
                   .arg(sqlText(path), sqlText(QFileInfo(path).fileName()));
        for (quint32 n : {f.nFileSizeHigh, f.nFileSizeLow, f.ftCreationTime.dwHighDateTime,
                          f.ftCreationTime.dwLowDateTime, f.ftLastWriteTime.dwHighDateTime,
                          f.ftLastWriteTime.dwLowDateTime, f.ftLastAccessTime.dwHighDateTime,
                          f.ftLastAccessTime.dwLowDateTime, f.dwFileAttributes})
            sql += QStringLiteral(", %1").arg(n);
        sql += QStringLiteral(", '', '', '', '', '', %1, %2, 0, 1")
                   .arg(added.dwHighDateTime)
                   .arg(added.dwLowDateTime);
        for (const FILETIME& t : {f.ftCreationTime, f.ftLastWriteTime, f.ftLastAccessTime, added})
            sql += QStringLiteral(", ") + sqlText(FileTimeStampText(t));
        sql += QStringLiteral(");\n");
    }
    sql += QStringLiteral("commit;\n");
    QFile out(folder + QStringLiteral("/floor.sql"));
    if (!out.open(QIODevice::WriteOnly) || out.write(sql.toUtf8()) < 0)
        return 1;
    std::printf("%d files in %s/src; the floor: cp -rp %s/src COPY && sqlite3 NEW.twk < %s/floor.sql\n",
                count, qPrintable(folder), qPrintable(folder), qPrintable(folder));
    return 0;
}

// The folder's files as GatherFilesForImport gives them to every folder import (drop, the import
// command, zip import, automation); "bare" lists them with a bare QDirIterator instead, which
// leaves the gathering's cost out (a diagnostic only: no import takes that road).
QStringList gatherForImport(const QString& source, bool bare, qint64& elapsed)
{
    QElapsedTimer timer;
    timer.start();
    QStringList paths;
    if (bare) {
        const QDir folder(source);
        for (QDirIterator it(source, QDir::Files); it.hasNext();) {
            it.next();
            paths << folder.absoluteFilePath(it.fileName());
        }
        std::sort(paths.begin(), paths.end());
    } else {
        DefaultStoreHost host;
        GatherFilesForImport(QDir(source).absolutePath(), true, paths, host);
    }
    elapsed = timer.nsecsElapsed();
    return paths;
}

// road: "repository" (the default), "direct" (a library that records files where they lie), or
// "bare" (repository mode after the bare listing).
int importOnly(const QString& source, const QString& outFolder, const QString& road)
{
    const QString out = QDir(outFolder).absolutePath();
    QDir().mkpath(out);
    qputenv("XDG_DATA_HOME", QFile::encodeName(out + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(out + QStringLiteral("/config")));
    qint64 gathered = 0;
    const QStringList paths = gatherForImport(source, road == QLatin1String("bare"), gathered);
    const bool direct = road == QLatin1String("direct");
    const qint64 elapsed = repository(
        out + QStringLiteral("/library.twk"),
        direct ? QString() : out + QStringLiteral("/data/Pellam Software/Pellam Document/Repository/text/"),
        paths, direct ? 0 : 1);
    report(road == QLatin1String("bare") ? "listing (bare iterator, diagnostic)" : "gathering", paths.size(),
           gathered);
    report(direct ? "direct mode, text files" : "repository mode, text files", paths.size(), elapsed);
    report("the whole road", paths.size(), gathered + elapsed);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 3 && qstrcmp(argv[1], "import") == 0)
        return importOnly(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]),
                          argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("repository"));
    if (argc > 3 && qstrcmp(argv[2], "prepare") == 0)
        return prepare(QFile::decodeName(argv[3]), std::max(1, std::atoi(argv[1])));
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const bool dropOnly = argc > 2 && qstrcmp(argv[2], "drop") == 0;
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    RegisterCorePdfComponent();
    const QStringList texts = generate(dir.filePath(QStringLiteral("src/text")), count, false);
    const QStringList pdfs = generate(dir.filePath(QStringLiteral("src/pdf")), std::max(1, count / 10), true);

    QList<WIN32_FIND_DATAW> found(texts.size());
    QElapsedTimer timer;
    timer.start();
    for (qsizetype i = 0; i < texts.size(); ++i)
        ReadFindData(texts[i], found[i]);
    const qint64 statCost = timer.nsecsElapsed();
    const qint64 raw = rawInsert(dir.filePath(QStringLiteral("raw.twk")), found, texts);
    // The drop road next to its floor, before the repository runs leave thousands of copies to be
    // written back; floor and road alternate a few times and the median ratio is the figure, as the
    // disk's pace changes from second to second.
    qint64 dropText = repository(dir.filePath(QStringLiteral("drop-text.twk")), QString(), texts, 0);
    std::vector<double> dropRatios{double(dropText) / double(raw + statCost)};
    for (int round = 1; round < 3; ++round) {
        QList<WIN32_FIND_DATAW> again(texts.size());
        timer.restart();
        for (qsizetype i = 0; i < texts.size(); ++i)
            ReadFindData(texts[i], again[i]);
        const qint64 floor = timer.nsecsElapsed() +
                             rawInsert(dir.filePath(QStringLiteral("raw-%1.twk").arg(round)), again, texts);
        const qint64 road =
            repository(dir.filePath(QStringLiteral("drop-text-%1.twk").arg(round)), QString(), texts, 0);
        std::printf("drop road round %d: %.0f ms, floor %.0f ms: %.2fx\n", round + 1, road / 1e6, floor / 1e6,
                    double(road) / double(floor));
        dropRatios.push_back(double(road) / double(floor));
    }
    std::sort(dropRatios.begin(), dropRatios.end());
    const double medianDropRatio = dropRatios[dropRatios.size() / 2];
    if (dropOnly) {
        std::printf("drop road %.0f ms, floor %.0f ms (stat %.0f + raw insert %.0f): %.2fx; median %.2fx\n",
                    dropText / 1e6, (raw + statCost) / 1e6, statCost / 1e6, raw / 1e6,
                    double(dropText) / double(raw + statCost), medianDropRatio);
        return 0;
    }

    const QString repositoryRoot =
        dir.filePath(QStringLiteral("data/Pellam Software/Pellam Document/Repository/"));
    const qint64 directText = direct(dir.filePath(QStringLiteral("direct-text.twk")), texts);
    const qint64 directPdf = direct(dir.filePath(QStringLiteral("direct-pdf.twk")), pdfs);
    const qint64 repositoryText = repository(dir.filePath(QStringLiteral("repo-text.twk")),
                                             repositoryRoot + QStringLiteral("text/"), texts);
    const qint64 repositoryPdf = repository(dir.filePath(QStringLiteral("repo-pdf.twk")),
                                            repositoryRoot + QStringLiteral("pdf/"), pdfs);

    report("find data of the text files (stat cost)", texts.size(), statCost);
    report("raw SQLite insert of the same rows", texts.size(), raw);
    report("raw insert + stat cost", texts.size(), raw + statCost);
    report("direct mode, text files", texts.size(), directText);
    report("direct mode, PDF files", pdfs.size(), directPdf);
    report("repository mode, text files", texts.size(), repositoryText);
    report("repository mode, PDF files", pdfs.size(), repositoryPdf);
    report("drop road (direct mode), text files", texts.size(), dropText);
    std::printf("direct text / (raw insert + stat): %.2fx\n", double(directText) / double(raw + statCost));
    const double dropRatio = double(dropText) / double(raw + statCost);
    std::printf("drop road text / (raw insert + stat): %.2fx  [goal <= 2.5x]\n", dropRatio);
    std::printf("DROP ROAD: %.0f ms against a floor of %.0f ms (stat %.0f + raw insert %.0f): %.2fx; "
                "median of %zu rounds %.2fx, goal <= 2.5x: %s\n",
                dropText / 1e6, (raw + statCost) / 1e6, statCost / 1e6, raw / 1e6, dropRatio,
                dropRatios.size(), medianDropRatio, medianDropRatio <= 2.5 ? "met" : "not met");
    return 0;
}
