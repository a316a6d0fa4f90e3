#include "store/intake/AddFileOptions.h"
#include "store/intake/FilesIntake.h"
#include "store/intake/RepositoryImport.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TFiles.h"

#include "IntakeFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

// File names that carry what a formatter could take for its own placeholders, as downloaded
// names often do ("%2C" for a comma, "%3A" for a colon).
namespace {

const QStringList kNames = {QStringLiteral("%1.txt"), QStringLiteral("a%2Cb.txt"),
                            QStringLiteral("x%3Ay.txt"), QStringLiteral("100%.txt")};

enum class Road
{
    Drop,         // the list of paths the user dropped or chose
    FolderImport, // a folder gathered and imported
    DropRoad      // the dropped paths through the import, with source records, in a direct library
};

// 100-ns ticks since 1601 of a file time, and the stored halves and stamp text of it.
quint64 ticksOf(const statx_timestamp& t)
{
    return quint64(t.tv_sec) * 10000000ULL + quint64(t.tv_nsec) / 100 + 116444736000000000ULL;
}
QString timeColumns(quint64 ticks)
{
    return QStringLiteral("%1|%2").arg(ticks >> 32).arg(ticks & 0xffffffffu);
}
QString stampOf(quint64 ticks)
{
    const qint64 seconds = qint64(ticks / 10000000ULL) - 11644473600LL;
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
// The local wall-clock time of now, read as UTC, in whole seconds.
qint64 localWallClockSeconds()
{
    const QDateTime local = QDateTime::currentDateTime();
    return QDateTime(local.date(), local.time(), QTimeZone::utc()).toSecsSinceEpoch();
}

struct PercentCase
{
    const char* name;
    int repositoryFlag;
    Road road;
};

class PercentNames : public IntakeFixture, public testing::WithParamInterface<PercentCase>
{
protected:
    void SetUp() override
    {
        // A zone far from UTC, so that the time of adding shows it is the local time.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        IntakeFixture::SetUp();
        if (HasFatalFailure())
            return;
        context.repositoryFlag = GetParam().repositoryFlag;
        info.context = &context;
        info.SetFolder(library.home().dataFolder() + QStringLiteral("Repository/test/"));
        for (const QString& name : kNames)
            sources << make(QStringLiteral("in/") + name, name.toUtf8());
    }

    void TearDown() override
    {
        qunsetenv("TZ");
        tzset();
        IntakeFixture::TearDown();
    }

    // The stored row of every file added where it lies, as the file on disk gives it:
    // path|name|size|created|modified|accessed|attributes|five texts|flags|type known|three stamps.
    QStringList expectedRows() const
    {
        QStringList expected;
        for (const QString& source : sources) {
            struct statx st
            {};
            EXPECT_EQ(statx(AT_FDCWD, QFile::encodeName(source).constData(), 0,
                            STATX_BASIC_STATS | STATX_BTIME, &st),
                      0);
            const quint64 modified = ticksOf(st.stx_mtime);
            const quint64 created = (st.stx_mask & STATX_BTIME) ? ticksOf(st.stx_btime) : modified;
            const quint64 accessed = ticksOf(st.stx_atime);
            expected << QStringList{source,
                                    QFileInfo(source).fileName(),
                                    QStringLiteral("0|%1").arg(st.stx_size),
                                    timeColumns(created),
                                    timeColumns(modified),
                                    timeColumns(accessed),
                                    QStringLiteral("32||||||0|1"),
                                    stampOf(created),
                                    stampOf(modified),
                                    stampOf(accessed)}
                            .join(QLatin1Char('|'));
        }
        expected.sort();
        return expected;
    }

    int importOnce()
    {
        if (GetParam().road == Road::Drop && GetParam().repositoryFlag == 0) {
            CTFiles record(&context);
            return AddFiles(record, nullptr, sources, nullptr);
        }
        QStringList paths = sources;
        if (GetParam().road == Road::FolderImport) {
            paths.clear();
            EXPECT_TRUE(GatherFilesForImport(files.filePath(QStringLiteral("in")), true, paths, host));
        }
        return ImportFilesToRepository(paths, nullptr, info, true);
    }

    RepositoryInfo info;
    QStringList sources;
};

} // namespace

TEST_P(PercentNames, AreAddedFoundAndReimportedExactlyOnce)
{
    const qint64 before = localWallClockSeconds();
    EXPECT_EQ(importOnce(), kNames.size());
    const qint64 after = localWallClockSeconds();
    EXPECT_EQ(count(QStringLiteral("Files")), kNames.size());
    QStringList names = rows(QStringLiteral("select Name from Files order by Name"));
    QStringList expected = kNames;
    expected.sort();
    EXPECT_EQ(names, expected);

    CTFiles record(&context);
    if (GetParam().repositoryFlag) {
        // Each source is recorded under its own name, so the next pass knows it.
        QStringList recorded = rows(QStringLiteral("select FileName from AddedFiles order by FileName"));
        QStringList sorted = sources;
        sorted.sort();
        EXPECT_EQ(recorded, sorted);
        EXPECT_EQ(QDir(info.folder).entryList(QDir::Files).size(), kNames.size());
    } else {
        for (const QString& source : sources)
            EXPECT_GT(record.FindIDByPath(source), 0) << source.toStdString();
        // Every column as the file gives it; the time of adding is the local time of the run.
        EXPECT_TRUE(StoreTest::SameLines(
            rows(QStringLiteral("select Path, Name, SizeHi, SizeLo, CreatedHi, CreatedLo, ModifiedHi, "
                                "ModifiedLo, AccessedHi, AccessedLo, Attributes, Title, Subject, Author, "
                                "Category, Comments, TarnFlags, FExtensions_idFExtension > 0, "
                                "Created_TmStmp, Modified_TmStmp, Accessed_TmStmp from Files order by Path")),
            expectedRows()));
        for (const QString& added :
             rows(QStringLiteral("select AddedHi, AddedLo, Added_TmStmp from Files"))) {
            const QStringList parts = added.split(QLatin1Char('|'));
            const quint64 ticks = (parts[0].toULongLong() << 32) | parts[1].toULongLong();
            EXPECT_EQ(ticks % 10000000ULL, 0u);
            const qint64 seconds = qint64(ticks / 10000000ULL) - 11644473600LL;
            EXPECT_GE(seconds, before);
            EXPECT_LE(seconds, after);
            EXPECT_EQ(parts[2], stampOf(ticks));
        }
    }
    if (GetParam().road == Road::DropRoad) {
        // Each source is recorded by its path and the creation time of its row.
        QStringList recorded = rows(
            QStringLiteral("select FileName, AddedFiles.CreatedHi, AddedFiles.CreatedLo from AddedFiles join "
                           "Files on FileID = idFile where FileName = Path order by FileName"));
        QStringList expected;
        for (const QString& row : expectedRows())
            expected << row.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') +
                            row.section(QLatin1Char('|'), 4, 5);
        EXPECT_TRUE(StoreTest::SameLines(recorded, expected));
    }

    // The second pass over the same unchanged files adds and copies nothing.
    EXPECT_EQ(importOnce(), 0);
    EXPECT_EQ(count(QStringLiteral("Files")), kNames.size());
    if (GetParam().repositoryFlag) {
        EXPECT_EQ(QDir(info.folder).entryList(QDir::Files).size(), kNames.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Intake, PercentNames,
                         testing::Values(PercentCase{"DirectDrop", 0, Road::Drop},
                                         PercentCase{"DirectDropRoad", 0, Road::DropRoad},
                                         PercentCase{"DirectFolderImport", 0, Road::FolderImport},
                                         PercentCase{"RepositoryDrop", 1, Road::Drop},
                                         PercentCase{"RepositoryFolderImport", 1, Road::FolderImport}),
                         [](const testing::TestParamInfo<PercentCase>& info) {
                             return std::string(info.param.name);
                         });
