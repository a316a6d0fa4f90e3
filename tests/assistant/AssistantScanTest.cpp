/*
 * Tests the assistant process's scans of watched folders from end to end. SetUp points
 * XDG_DATA_HOME at a temporary home folder so that libraries made here lie where the assistant
 * looks, and connects an observer and a FakeMainProgram. Each test makes TestLibrary files with
 * watched folders, records them in the watch database with mode 0 (direct) or 1 (repository), and
 * then startAssistant sets the scan periods and hands over. Files are written with
 * WriteSettledFile, and dropAtOnce wraps the writes in STOP and START so that one pass finds them
 * all. WaitFor polls rows and reports, and letPassesRun waits a fixed time to show that nothing
 * more arrives.
 */
#include "Assistant/WatchDatabase.h"
#include "AssistantHarness.h"
#include "Platform/bus/BusNames.h"
#include "store/files/RepositoryFolder.h"
#include "store/host/StoreHost.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

QString uniqueName(const char* role)
{
    static std::atomic<int> counter{0};
    return QStringLiteral("%1-%2").arg(QLatin1String(role)).arg(++counter);
}

// Returns an empty array when the file cannot be opened.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Watched folders scanned by the program with short periods, a fake main program listening.
class AssistantScanTest : public ::testing::Test
{
protected:
    // The class 0 period in milliseconds; letPassesRun uses it too, so 8 passes means 2000 ms.
    static constexpr int kFastPeriods = 250;

    void SetUp() override
    {
        ASSERT_TRUE(m_bus.isRunning());
        ASSERT_TRUE(m_home.isValid());
        // The libraries are made here as the main program makes them, in the same data folder.
        m_savedHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        m_observer = m_bus.connect(uniqueName("observer"));
        m_main = std::make_unique<FakeMainProgram>(m_bus, uniqueName("main"));
        ASSERT_TRUE(m_main->isReady());
    }

    void TearDown() override
    {
        // The assistant process ends before XDG_DATA_HOME is put back.
        m_assistant.reset();
        qputenv("XDG_DATA_HOME", m_savedHome);
    }

    // The state defaults to 1, the value the open libraries carry in these tests.
    void record(const QString& lib, int mode, int state = 1)
    {
        const QString path = WatchDatabasePath(m_home.path());
        QDir().mkpath(QFileInfo(path).path());
        WatchDatabase watch;
        ASSERT_TRUE(watch.OpenWatchDatabase(path));
        ASSERT_TRUE(watch.SetLibraryState(lib, mode, state));
    }

    // Starts the program with class 0 fast (the others slow) and hands over.
    void startAssistant(int period = kFastPeriods)
    {
        m_assistant = std::make_unique<AssistantProcess>(
            m_bus.address(), m_home.path(), QStringLiteral("%1,600000,600000,600000").arg(period));
        ASSERT_TRUE(m_assistant->start());
        ASSERT_TRUE(m_assistant->waitUntilServing(m_observer));
        ASSERT_TRUE(m_main->handOver());
    }

    // Files dropped while scanning is stopped, so that one pass takes them all.
    void dropAtOnce(const std::function<void()>& write)
    {
        m_main->link().broadcastStop();
        // Without waiting for this answer, a pass could run between two of the writes and split
        // the files across passes, which would give more than one change report.
        ASSERT_TRUE(m_main->handOver()); // the STOP is handled once the answer is here
        write();
        m_main->link().broadcastStart();
    }

    // Lets the program run several passes of class 0.
    void letPassesRun(int passes = 8)
    {
        // The predicate never holds, so this only waits passes × 250 ms; for example, 8 passes is
        // 2 seconds.
        WaitFor([] { return false; }, passes * kFastPeriods);
    }

    QString folder(const QString& name)
    {
        const QString path = m_home.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    PrivateBus m_bus;
    QTemporaryDir m_home;
    QByteArray m_savedHome;
    QDBusConnection m_observer{QString()};
    std::unique_ptr<FakeMainProgram> m_main;
    std::unique_ptr<AssistantProcess> m_assistant;
};

TEST_F(AssistantScanTest, DirectModeAddsDroppedFilesOnceAndKeepsTheirRowsAndLinks)
{
    TestLibrary library(m_home.filePath(QStringLiteral("libs/direct.twk")));
    ASSERT_TRUE(library.isOpen());
    const QString watched = folder(QStringLiteral("inbox"));
    library.addWatchedFolder(watched, 0);
    record(library.path(), 0);
    startAssistant();

    // Paths differ by letter case only: two files, two rows.
    dropAtOnce([&] {
        // The names differ only in letter case, so on a case-sensitive file system these are two
        // files.
        WriteSettledFile(watched + QStringLiteral("/a.txt"));
        WriteSettledFile(watched + QStringLiteral("/A.txt"));
        WriteSettledFile(watched + QStringLiteral("/sub/b's file.txt"));
    });
    // The file in sub/ counts as well, so the scan takes files in subfolders.
    ASSERT_TRUE(WaitFor([&] { return library.fileCount() == 3; }, 10000)) << library.fileCount();
    const QList<int> ids = library.fileIds();
    // All three files came in one pass, which gives exactly one change report for the library.
    ASSERT_TRUE(WaitFor([&] { return m_main->changedLibraries.size() == 1; }, 10000));
    EXPECT_EQ(m_main->changedLibraries.first(), library.path());

    // The user tags a file and puts it into a collection; passes go on.
    ASSERT_TRUE(library.execute(QStringLiteral("insert into Tags (Name) values ('kept')")));
    const int tag = library.queryInt(QStringLiteral("select max(idTag) from Tags"));
    ASSERT_TRUE(library.execute(
        QStringLiteral("insert into Files_has_Tags values (%1, %2)").arg(ids.first()).arg(tag)));
    ASSERT_TRUE(library.execute(QStringLiteral("insert into Collections (Name) values ('box')")));
    const int collection = library.queryInt(QStringLiteral("select max(idCollection) from Collections"));
    ASSERT_TRUE(library.execute(QStringLiteral("insert into Collections_has_Files values (%1, %2)")
                                    .arg(collection)
                                    .arg(ids.first())));
    letPassesRun();

    // Later passes must not add, drop or renumber rows, must keep the tag and collection links,
    // and must send no new report.
    EXPECT_EQ(library.fileIds(), ids);
    EXPECT_EQ(
        library.queryInt(QStringLiteral("select count(*) from Files_has_Tags where Files_idFile = %1 and "
                                        "Tags_idTag = %2")
                             .arg(ids.first())
                             .arg(tag)),
        1);
    EXPECT_EQ(
        library.queryInt(QStringLiteral("select count(*) from Collections_has_Files where Files_idFile = %1")
                             .arg(ids.first())),
        1);
    EXPECT_EQ(m_main->changedLibraries.size(), 1);

    // A file that changed on disk keeps its row; its size is stored anew.
    const QString changed = watched + QStringLiteral("/a.txt");
    const int changedId =
        library.queryInt(QStringLiteral("select idFile from Files where Path = '%1'").arg(changed));
    ASSERT_GT(changedId, 0);
    const QString sizeOfChanged = QStringLiteral("select SizeLo from Files where idFile = %1").arg(changedId);
    // The row holds 7 for the content WriteSettledFile writes by default.
    EXPECT_EQ(library.queryInt(sizeOfChanged), 7);
    WriteSettledFile(changed, "longer content than before");
    // "longer content than before" is 26 bytes, so SizeLo must become 26 while the row keeps its
    // id and tag link.
    ASSERT_TRUE(WaitFor([&] { return library.queryInt(sizeOfChanged) == 26; }, 10000))
        << library.queryInt(sizeOfChanged);
    EXPECT_EQ(library.fileIds(), ids);
    EXPECT_EQ(
        library.queryInt(
            QStringLiteral("select count(*) from Files_has_Tags where Files_idFile = %1").arg(ids.first())),
        1);

    // A new file is one more row and one more report.
    WriteSettledFile(watched + QStringLiteral("/c.txt"));
    ASSERT_TRUE(WaitFor([&] { return library.fileCount() == 4; }, 10000));
    letPassesRun(4);
    EXPECT_EQ(library.fileCount(), 4);
    EXPECT_EQ(m_main->changedLibraries.size(), 2);
}

TEST_F(AssistantScanTest, RepositoryModeCopiesEachSourceOnce)
{
    TestLibrary library(m_home.filePath(QStringLiteral("libs/repo.twk")));
    ASSERT_TRUE(library.isOpen());
    const QString watched = folder(QStringLiteral("scans"));
    library.addWatchedFolder(watched, 0);
    // Mode 1 means files are copied into the library's repository folder.
    record(library.path(), 1);
    startAssistant();

    dropAtOnce([&] {
        WriteSettledFile(watched + QStringLiteral("/report.pdf"), "not really a pdf");
        WriteSettledFile(watched + QStringLiteral("/notes.txt"));
    });
    ASSERT_TRUE(WaitFor([&] { return library.fileCount() == 2; }, 10000)) << library.fileCount();
    letPassesRun();
    EXPECT_EQ(library.fileCount(), 2);
    EXPECT_EQ(m_main->changedLibraries.size(), 1);

    const QStringList copies = QDir(library.repositoryFolder()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(copies.size(), 2) << copies.join(QLatin1Char(',')).toStdString();
    // Each copy is named with six digits, an underscore and the source's name, and exactly one
    // copy is made for each source.
    const QRegularExpression numbered(QStringLiteral("^\\d{6}_(notes\\.txt|report\\.pdf)$"));
    for (const QString& copy : copies)
        EXPECT_TRUE(numbered.match(copy).hasMatch()) << copy.toStdString();
    // The sources stay where they were.
    EXPECT_TRUE(QFileInfo::exists(watched + QStringLiteral("/report.pdf")));
}

TEST_F(AssistantScanTest, TheDesktopsTemporaryAndLockFilesAreLeftOutInBothModes)
{
    TestLibrary direct(m_home.filePath(QStringLiteral("libs/tempdirect.twk")));
    TestLibrary repository(m_home.filePath(QStringLiteral("libs/temprepo.twk")));
    const QString directFolder = folder(QStringLiteral("tempdirect"));
    const QString repositoryFolder = folder(QStringLiteral("temprepo"));
    direct.addWatchedFolder(directFolder, 0);
    repository.addWatchedFolder(repositoryFolder, 0);
    record(direct.path(), 0);
    record(repository.path(), 1);
    startAssistant();
    dropAtOnce([&] {
        for (const QString& watched : {directFolder, repositoryFolder}) {
            // Only report.docx is a real file; the other names follow temporary, lock, swap and
            // backup patterns, and each library must take none of them.
            for (const char* name : {".~lock.report.docx#", "report.docx~", ".goutputstream-2KX9Q1",
                                     ".report.docx.swp", ".#report.docx", "report.docx"})
                WriteSettledFile(watched + QLatin1Char('/') + QString::fromLatin1(name));
        }
    });
    ASSERT_TRUE(WaitFor([&] { return direct.fileCount() == 1 && repository.fileCount() == 1; }, 10000))
        << direct.fileCount() << " " << repository.fileCount();
    letPassesRun(4);
    for (TestLibrary* library : {&direct, &repository}) {
        EXPECT_EQ(library->fileCount(), 1);
        EXPECT_EQ(
            library->queryInt(QStringLiteral("select count(*) from Files where Name like '%report.docx'")),
            1);
    }
    const QStringList copies = QDir(repository.repositoryFolder()).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.first().endsWith(QLatin1String("_report.docx"))) << copies.first().toStdString();
}

TEST_F(AssistantScanTest, OnlyTheFolderTypesAreTakenInAnyLetterCase)
{
    TestLibrary library(m_home.filePath(QStringLiteral("libs/typed.twk")));
    const QString watched = folder(QStringLiteral("typed"));
    // With the type list {"pdf"}, both Upper.PDF and lower.pdf are taken, and other.txt is not.
    library.addWatchedFolder(watched, 0, {QStringLiteral("pdf")});
    record(library.path(), 0);
    startAssistant();

    WriteSettledFile(watched + QStringLiteral("/Upper.PDF"));
    WriteSettledFile(watched + QStringLiteral("/lower.pdf"));
    WriteSettledFile(watched + QStringLiteral("/other.txt"));
    ASSERT_TRUE(WaitFor([&] { return library.fileCount() == 2; }, 10000)) << library.fileCount();
    letPassesRun(4);
    EXPECT_EQ(library.fileCount(), 2);
    EXPECT_EQ(library.queryInt(QStringLiteral("select count(*) from Files where Name = 'other.txt'")), 0);
}

TEST_F(AssistantScanTest, FolderTagsGoToAddedFiles)
{
    TestLibrary library(m_home.filePath(QStringLiteral("libs/tagged.twk")));
    const QString watched = folder(QStringLiteral("tagged"));
    library.addWatchedFolder(watched, 0, {}, {QStringLiteral("inbox"), QStringLiteral("scan")}, 1);
    record(library.path(), 0);
    startAssistant();

    WriteSettledFile(watched + QStringLiteral("/a.txt"));
    ASSERT_TRUE(WaitFor([&] { return library.fileCount() == 1; }, 10000));
    const int id = library.fileIds().value(0);
    // The file's row can appear before its tags, so the test waits a second time until both folder
    // tags, inbox and scan, are linked.
    ASSERT_TRUE(WaitFor(
        [&] {
            return library.queryInt(
                       QStringLiteral("select count(*) from Files_has_Tags where Files_idFile = %1")
                           .arg(id)) == 2;
        },
        5000));
}

TEST_F(AssistantScanTest, FilesStillBeingWrittenWaitForALaterPass)
{
    TestLibrary library(m_home.filePath(QStringLiteral("libs/settle.twk")));
    const QString watched = folder(QStringLiteral("settle"));
    library.addWatchedFolder(watched, 0);
    record(library.path(), 1);
    startAssistant();

    // Written just now: not taken within its first second.
    QFile fresh(watched + QStringLiteral("/fresh.txt"));
    ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
    fresh.write("part one");
    fresh.flush();
    letPassesRun(3);
    // The file stays open and was flushed only moments ago; three passes take 750 ms, which is
    // less than the one second, so no row may be made yet.
    EXPECT_EQ(library.fileCount(), 0);
    fresh.write(" and part two");
    fresh.close();
    ASSERT_TRUE(WaitFor([&] { return library.fileCount() == 1; }, 10000));
    // The copy takes its final name just after its row is committed.
    QStringList copies;
    // The repository copy may still have a temporary name when the row appears, so the folder is
    // polled until exactly one copy is there.
    ASSERT_TRUE(WaitFor(
        [&] {
            copies = QDir(library.repositoryFolder()).entryList(QDir::Files);
            return copies.size() == 1;
        },
        5000))
        << copies.join(QLatin1Char(' ')).toStdString();
    QFile copy(library.repositoryFolder() + copies.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy holds both parts, so the file was taken only after its last write.
    EXPECT_EQ(copy.readAll(), QByteArray("part one and part two"));
}

TEST_F(AssistantScanTest, BrokenLibrariesAreSkippedAndNeverCreated)
{
    TestLibrary good(m_home.filePath(QStringLiteral("libs/good.twk")));
    const QString watched = folder(QStringLiteral("good"));
    good.addWatchedFolder(watched, 0);

    // A text file and a foreign database, both named .twk, must be skipped and left byte for byte
    // as they were.
    const QString text = WriteSettledFile(m_home.filePath(QStringLiteral("libs/text.twk")), "just text");
    const QString otherDb = m_home.filePath(QStringLiteral("libs/other.twk"));
    ASSERT_TRUE(MakeForeignDatabase(otherDb));
    // A library without its repository setting: skipped, and the program goes on.
    TestLibrary noRepository(m_home.filePath(QStringLiteral("libs/norepo.twk")));
    const QString noRepositoryFolder = folder(QStringLiteral("norepo"));
    noRepository.addWatchedFolder(noRepositoryFolder, 0);
    ASSERT_TRUE(noRepository.execute(QStringLiteral("delete from SetInfo where InfoName = 'Repository'")));
    WriteSettledFile(noRepositoryFolder + QStringLiteral("/a.txt"));
    record(noRepository.path(), 1);
    const QString missingFolder = m_home.filePath(QStringLiteral("unmounted/lib.twk"));
    const QString deleted = m_home.filePath(QStringLiteral("libs/deleted.twk"));
    for (const QString& lib : {text, otherDb, missingFolder, deleted})
        record(lib, 0);
    record(good.path(), 0);
    const QByteArray textHash = fileHash(text);
    const QByteArray otherHash = fileHash(otherDb);
    startAssistant();

    WriteSettledFile(watched + QStringLiteral("/a.txt"));
    ASSERT_TRUE(WaitFor([&] { return good.fileCount() == 1; }, 10000));
    EXPECT_EQ(fileHash(text), textHash);
    EXPECT_EQ(fileHash(otherDb), otherHash);
    // The assistant must never create a library at a recorded path where none exists.
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
    EXPECT_FALSE(QFileInfo::exists(deleted));
    EXPECT_EQ(m_assistant->process().state(), QProcess::Running);
    EXPECT_EQ(noRepository.fileCount(), 0);

    // The deleted library lost its row; the one on the missing folder kept it.
    m_assistant.reset();
    WatchDatabase watch;
    ASSERT_TRUE(watch.OpenWatchDatabase(WatchDatabasePath(m_home.path())));
    QStringList libs;
    for (const WatchedLibrary& row : watch.AllLibraries())
        libs << row.lib;
    // The library whose file is gone lost its row, while the one whose folder is missing kept it.
    EXPECT_FALSE(libs.contains(deleted));
    EXPECT_TRUE(libs.contains(missingFolder));
    EXPECT_TRUE(libs.contains(good.path()));
}

TEST_F(AssistantScanTest, StartRunsAPassAtOnceAndStopHoldsScanning)
{
    TestLibrary library(m_home.filePath(QStringLiteral("libs/startstop.twk")));
    const QString watched = folder(QStringLiteral("startstop"));
    library.addWatchedFolder(watched, 0);
    record(library.path(), 0);
    // No timer tick during the test: only START gives passes.
    startAssistant(600000);

    m_main->link().broadcastStop();
    WriteSettledFile(watched + QStringLiteral("/a.txt"));
    // During a one-second wait under STOP, no row may appear.
    WaitFor([] { return false; }, 1000);
    EXPECT_EQ(library.fileCount(), 0);
    m_main->link().broadcastStart();
    // START alone must run a pass and send a change report.
    ASSERT_TRUE(WaitFor([&] { return library.fileCount() == 1; }, 10000));
    ASSERT_TRUE(WaitFor([&] { return m_main->changedLibraries.size() == 1; }, 10000));
}

TEST_F(AssistantScanTest, TablesTheAssistantMakesCarryAllFourSettings)
{
    TestLibrary library(m_home.filePath(QStringLiteral("libs/partial.twk")));
    const QString watched = folder(QStringLiteral("partial"));
    library.addWatchedFolder(watched, 0);
    // With SetInfo dropped, the assistant must make the table again with four settings, one of
    // them WorkspaceType.
    ASSERT_TRUE(library.execute(QStringLiteral("drop table SetInfo")));
    record(library.path(), 0);
    startAssistant();

    ASSERT_TRUE(WaitFor([&] { return library.queryInt(QStringLiteral("select count(*) from SetInfo")) == 4; },
                        10000));
    EXPECT_EQ(
        library.queryInt(QStringLiteral("select count(*) from SetInfo where InfoName = 'WorkspaceType'")), 1);
    // Its folders lie in the main program's data folder, whose imports take them.
    const QString repository = library.repositoryFolder();
    // The repository folder it makes must lie under this fixed path in the test's home folder.
    EXPECT_TRUE(
        repository.startsWith(m_home.filePath(QStringLiteral("Pellam Software/Pellam Document/Repository/"))))
        << repository.toStdString();
    DefaultStoreHost host;
    // The default host must accept that folder as a repository folder.
    EXPECT_TRUE(IsRepositoryFolderAllowed(repository, host)) << repository.toStdString();
}

TEST_F(AssistantScanTest, StopDoesNotWaitForARunningImport)
{
    TestLibrary library(m_home.filePath(QStringLiteral("libs/big.twk")));
    const QString watched = folder(QStringLiteral("big"));
    library.addWatchedFolder(watched, 0);
    record(library.path(), 1);
    // 600 files of 64 KiB each (f000.bin to f599.bin), about 37.5 MiB copied in repository mode,
    // so the import runs long enough to be interrupted.
    const QByteArray block(64 * 1024, 'x');
    for (int i = 0; i < 600; ++i)
        WriteSettledFile(watched + QStringLiteral("/f%1.bin").arg(i, 3, 10, QLatin1Char('0')), block);
    startAssistant(600000);

    // Some rows exist, so the import has started.
    ASSERT_TRUE(WaitFor([&] { return library.fileCount() > 0; }, 20000));
    m_main->link().broadcastStop();
    m_main->link().broadcastStart();
    // The program answers at once although its import was running.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(m_main->handOver(5000));
    // The answer must come back within 3 seconds while fewer than 600 rows are stored, which shows
    // that STOP and START did not wait for the import to finish.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_LT(library.fileCount(), 600);
    // The START's own pass takes up the rest.
    ASSERT_TRUE(WaitFor([&] { return library.fileCount() == 600; }, 120000)) << library.fileCount();
}

} // namespace
