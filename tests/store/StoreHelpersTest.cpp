/*
 * Tests the store's helper code: FILETIME conversion to and from Unix seconds and QDateTime, the
 * stamp text of a FILETIME, local wall-clock stamps, the attribute word built from a Linux file,
 * exact path comparison, the data folder and GUID names, detection of network file systems, and
 * copying an open library. Tests that depend on the local zone set TZ and call tzset so libc reads
 * it again, then unset TZ and call tzset again so later tests see the default zone.
 */
#include "StoreTestSupport.h"
#include "store/dbfiles/LibraryBackup.h"
#include "store/files/DataFolder.h"
#include "store/files/FileAttributes.h"
#include "store/files/FileTime.h"
#include "store/files/PathCompare.h"
#include "store/host/StoreHost.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/sql/JournalMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

using namespace StoreTest;

TEST(FileTime, ConvertsUnixTimeBothWays)
{
    // One row per instant: the Unix seconds and the two 32-bit halves of the FILETIME expected for
    // it.
    struct Case
    {
        qint64 unixSeconds;
        quint32 high;
        quint32 low;
    };
    const Case cases[] = {
        {0, 0x019DB1DE, 0xD53E8000},          // 1970-01-01
        {1234567890, 0x01C98E33, 0x3296F500}, // 2009-02-13 23:31:30
        {-11644473600, 0, 0},                 // 1601-01-01
    };
    // Each case is checked in both directions, and through the halves and ticks helpers, so every
    // conversion must round-trip.
    for (const Case& c : cases) {
        const FILETIME time = UnixTimeToFileTime(c.unixSeconds);
        EXPECT_EQ(time.dwHighDateTime, c.high) << c.unixSeconds;
        EXPECT_EQ(time.dwLowDateTime, c.low) << c.unixSeconds;
        EXPECT_EQ(FileTimeToUnixTime(time), c.unixSeconds);
        EXPECT_EQ(FileTimeFromHalves(c.high, c.low), time);
        EXPECT_EQ(FileTimeFromTicks(FileTimeTicks(time)), time);
    }
    // One second is 10000000 ticks. The second argument, 999, adds only 9 ticks, so it is
    // truncated rather than rounded.
    EXPECT_EQ(FileTimeTicks(UnixTimeToFileTime(1, 999)), kFileTimeUnixEpoch + 10000009);
    // An instant before 1601 has no FILETIME, so it comes out as tick 0 instead of wrapping.
    EXPECT_EQ(FileTimeTicks(UnixTimeToFileTime(-20000000000)), 0u);
    const QDateTime instant(QDate(2024, 2, 29), QTime(23, 59, 58, 250), QTimeZone::utc());
    EXPECT_EQ(FileTimeToDateTime(DateTimeToFileTime(instant)), instant);
    // An invalid QDateTime gives the all-zero FILETIME.
    EXPECT_EQ(DateTimeToFileTime(QDateTime()), FILETIME{});
}

TEST(FileTime, StampTextIsTheStoredValueWithoutZoneChange)
{
    struct Case
    {
        QDateTime utc;
        const char* text;
    };
    const Case cases[] = {
        {QDateTime(QDate(2009, 2, 13), QTime(23, 31, 30), QTimeZone::utc()), "2009-02-13 23:31:30"},
        {QDateTime(QDate(1999, 1, 2), QTime(3, 4, 5, 999), QTimeZone::utc()), "1999-01-02 03:04:05"},
        {QDateTime(QDate(1601, 1, 1), QTime(0, 0), QTimeZone::utc()), "1601-01-01 00:00:00"},
        {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), QTimeZone::utc()), "9999-12-31 23:59:59"},
        {QDateTime(QDate(30828, 9, 14), QTime(2, 48, 5), QTimeZone::utc()), "30828-09-14 02:48:05"},
    };
    // A zone far from UTC, so that any local conversion inside FileTimeStampText would change the
    // text.
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    for (const Case& c : cases)
        EXPECT_EQ(FileTimeStampText(DateTimeToFileTime(c.utc)), QLatin1String(c.text));
    qunsetenv("TZ");
    tzset();
}

// Over the whole range a library stores, the text is the calendar's reading of the value, down to
// the second; before 1970 the part of a second still counts toward the second before.
TEST(FileTime, StampTextFollowsTheCalendarOverTheWholeRange)
{
    // 86400 seconds times 10000000 ticks per second.
    constexpr quint64 kTicksPerDay = 864000000000ULL;
    // Edge values: the first ticks, both sides of the Unix epoch and of the first day, and the
    // largest signed and unsigned 64-bit values.
    std::vector<quint64> ticks = {0,
                                  1,
                                  kFileTimeUnixEpoch - 1,
                                  kFileTimeUnixEpoch,
                                  kFileTimeUnixEpoch + 9999,
                                  kTicksPerDay - 1,
                                  kTicksPerDay,
                                  0x7FFFFFFFFFFFFFFFULL,
                                  0xFFFFFFFFFFFFFFFFULL};
    // Every day boundary around the turns of centuries that are and are not leap years.
    for (const int year : {1700, 1900, 2000, 2100, 2400, 9999}) {
        // Starting on 27 February and stepping 4 days covers 28 February, 29 February in leap
        // years, and 1 March. Each day is tested at its first tick, its second tick and its last
        // tick.
        const FILETIME start =
            DateTimeToFileTime(QDateTime(QDate(year, 2, 27), QTime(0, 0), QTimeZone::utc()));
        for (quint64 day = 0; day < 4; ++day)
            for (const quint64 offset : {quint64(0), quint64(1), kTicksPerDay - 1})
                ticks.push_back(FileTimeTicks(start) + day * kTicksPerDay + offset);
    }
    // A fixed seed for a 64-bit linear congruential sequence, so every run tests the same 20000
    // values.
    quint64 state = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        ticks.push_back(state % (kTicksPerDay * 366 * 8400)); // 1601 to about 10000
    }
    for (const quint64 value : ticks) {
        const FILETIME time = FileTimeFromTicks(value);
        const QDateTime utc = FileTimeToDateTime(time);
        // Qt's "yyyy" pattern is only used up to year 9999. Later years are formatted by hand so
        // that all digits of the year are kept.
        const QString expected =
            utc.date().year() <= 9999
                ? utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                : QString::asprintf("%d-%02d-%02d %02d:%02d:%02d", utc.date().year(), utc.date().month(),
                                    utc.date().day(), utc.time().hour(), utc.time().minute(),
                                    utc.time().second());
        // ASSERT stops the loop at the first mismatch instead of reporting thousands of failures.
        ASSERT_EQ(FileTimeStampText(time), expected) << value;
    }
}

// The time of adding is the local wall-clock time written as if it were UTC.
TEST(FileTime, TimeOfAddingIsLocalWallClockTime)
{
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    // Noon in Shanghai is 04:00 UTC. The expected stamp is 12:00, which shows the local reading is
    // kept and no zone shift is applied.
    const QDateTime noonInShanghai(QDate(2024, 5, 1), QTime(12, 0),
                                   QTimeZone(QByteArrayLiteral("Asia/Shanghai")));
    EXPECT_EQ(FileTimeStampText(LocalWallClockFileTime(noonInShanghai)),
              QStringLiteral("2024-05-01 12:00:00"));
    EXPECT_EQ(FileTimeToDateTime(LocalWallClockFileTime(noonInShanghai)),
              QDateTime(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc()));

    // The clock of a run looks the zone up once and gives the same values, across a change of
    // summer time too.
    for (const char* zone : {"Asia/Shanghai", "America/New_York", "UTC"}) {
        // A new WallClock is built after each change of TZ. Every instant it converts must equal
        // the result of the one-off conversion for the same zone.
        qputenv("TZ", zone);
        const WallClock clock;
        for (const qint64 instant : {qint64(1714536000), qint64(1710054000), qint64(1710053999),
                                     qint64(1730613600), qint64(1730617199), qint64(0), qint64(-86401)})
            EXPECT_EQ(clock.at(instant), LocalWallClockFileTime(QDateTime::fromSecsSinceEpoch(instant)))
                << zone << " " << instant;
    }
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    FILETIME clockNow{};
    // now() reports success and fills the FILETIME. The 2-second tolerance allows for the clock
    // moving between the two reads.
    ASSERT_TRUE(WallClock().now(clockNow));
    EXPECT_LE(qAbs(FileTimeToDateTime(clockNow).secsTo(
                  FileTimeToDateTime(LocalWallClockFileTime(QDateTime::currentDateTime())))),
              2);

    FILETIME now{};
    ASSERT_TRUE(GetCurrentFileTime(now));
    const QDateTime asUtc = FileTimeToDateTime(now);
    const QDateTime local = QDateTime::currentDateTime();
    // The expected value is the local date and time relabelled as UTC, which is the same
    // convention as LocalWallClockFileTime.
    const QDateTime expected(local.date(), local.time(), QTimeZone::utc());
    EXPECT_LE(qAbs(asUtc.secsTo(expected)), 2);
    EXPECT_EQ(FileTimeTicks(now) % 10000000, 0u); // whole seconds
    qunsetenv("TZ");
    tzset();
}

TEST(FileAttributes, DerivesTheWordFromTheLinuxFile)
{
    QTemporaryDir dir;
    // Creates an empty file. When writable is false, it leaves only owner-read permission.
    auto makeFile = [&](const QString& name, bool writable) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        if (!writable)
            QFile::setPermissions(path, QFile::ReadOwner);
        return path;
    };
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    QDir(dir.path()).mkdir(QStringLiteral(".hidden folder"));
    // Root can write to any file, so the read-only bit is expected only for other users.
    const bool root = geteuid() == 0;
    struct Case
    {
        QString path;
        quint32 attributes;
    };
    // A leading dot marks a file or folder as hidden. Files carry the archive bit and folders
    // carry the directory bit.
    const Case cases[] = {
        {makeFile(QStringLiteral("a.pdf"), true), FILE_ATTRIBUTE_ARCHIVE},
        {makeFile(QStringLiteral(".profile"), true), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
        {makeFile(QStringLiteral("ro.txt"), false),
         FILE_ATTRIBUTE_ARCHIVE | (root ? 0u : FILE_ATTRIBUTE_READONLY)},
        {dir.filePath(QStringLiteral("folder")), FILE_ATTRIBUTE_DIRECTORY},
        {dir.filePath(QStringLiteral(".hidden folder")), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowsFileAttributes(c.path), c.attributes) << c.path.toStdString();
    // Something that is neither a file nor a folder, and not writable: read-only.
    EXPECT_EQ(WindowsFileAttributes(dir.filePath(QStringLiteral("missing"))), FILE_ATTRIBUTE_READONLY);
}

TEST(PathCompare, ComparesExactly)
{
    // Comparison is case-sensitive, and a trailing slash makes two paths differ.
    EXPECT_TRUE(SamePath(QStringLiteral("/home/a/库.twk"), QStringLiteral("/home/a/库.twk")));
    EXPECT_FALSE(SamePath(QStringLiteral("/home/a/A.pdf"), QStringLiteral("/home/a/a.pdf")));
    EXPECT_FALSE(SamePath(QStringLiteral("/home/a/b"), QStringLiteral("/home/a/b/")));
}

TEST(DataFolder, ComesFromTheHostAndGuidNamesAreFresh)
{
    ScopedDataHome home;
    DefaultStoreHost host;
    // With no subfolder, the result is the data home's folder. A subfolder is appended as given
    // and is created on disk.
    EXPECT_EQ(GetAppDataFolder(host), home.dataFolder());
    EXPECT_EQ(GetAppDataFolder(host, QStringLiteral("Workspace/")),
              home.dataFolder() + QStringLiteral("Workspace/"));
    EXPECT_TRUE(QFileInfo(home.dataFolder() + QStringLiteral("Workspace")).isDir());
    // GUID names are 36 characters long, lower case, have no hyphens, and differ between calls.
    const QString a = MakeGuidName();
    EXPECT_EQ(a.size(), 36);
    EXPECT_FALSE(a.contains(QLatin1Char('-')));
    EXPECT_EQ(a, a.toLower());
    EXPECT_NE(a, MakeGuidName());
}

TEST(JournalMode, NetworkFileSystemsKeepTheRollbackJournal)
{
    struct Case
    {
        unsigned long type;
        bool network;
    };
    // File-system type codes paired with whether each should be treated as networked.
    const Case cases[] = {{0x6969, true},      {0x517B, true},      {0xFF534D42, true},
                          {0xFE534D42, true},  {0x65735546, true},  {0xEF53, false},
                          {0x01021994, false}, {0x58465342, false}, {0x9123683E, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsNetworkFileSystemType(c.type), c.network) << std::hex << c.type;
    QTemporaryDir dir;
    // A path that does not exist yet, on a local temporary folder, counts as not networked.
    EXPECT_EQ(IsOnNetworkFileSystem(dir.filePath(QStringLiteral("not yet.twk"))), false);
}

TEST(LibraryBackup, CopiesAnOpenLibraryWithItsWal)
{
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    // Inserting while the connection is open leaves the new row in the -wal file, which the next
    // assertion checks.
    StoreTest::Execute(lib.db(), QStringLiteral("insert into Tags values (NULL, '仍在日志里', NULL)"));
    ASSERT_TRUE(QFile::exists(lib.path() + QStringLiteral("-wal")));

    const QString copy = lib.folder() + QStringLiteral("/copy.twk");
    // Makes a stale library at the destination so the test can show that the copy replaces it
    // completely.
    ASSERT_EQ(RunScript(copy, QStringLiteral("create table stale (x);")), QString());
    ASSERT_TRUE(CopyLibraryFile(lib.path(), copy));
    // The copy is one self-contained file; no -wal file is left next to it.
    EXPECT_FALSE(QFile::exists(copy + QStringLiteral("-wal")));

    // A new connection reads only the copied file, so the counts and schema below come from the
    // copy alone.
    CLibraryDatabase copied;
    ASSERT_TRUE(copied.OpenConnection(copy));
    EXPECT_EQ(StoreTest::QueryInt(copied, QStringLiteral("select count(*) from Tags")), 27);
    EXPECT_EQ(StoreTest::QueryInt(copied,
                                  QStringLiteral("select count(*) from sqlite_master where name = 'stale'")),
              0);
    EXPECT_TRUE(SameLines(SchemaRows(copied), SchemaRows(lib.db())));

    // A missing source fails and leaves no file at the destination. A destination in a folder that
    // does not exist also fails.
    EXPECT_FALSE(CopyLibraryFile(lib.folder() + QStringLiteral("/missing.twk"), copy + QStringLiteral("2")));
    EXPECT_FALSE(QFile::exists(copy + QStringLiteral("2")));
    EXPECT_FALSE(CopyLibraryFile(lib.path(), lib.folder() + QStringLiteral("/no/folder/c.twk")));
}
