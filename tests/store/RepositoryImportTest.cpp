/*
 * Exercises repository import end to end on the fixture's library. GatherFilesForImport collects
 * source paths from a folder tree. ImportFilesToRepository filters them, copies each accepted
 * source into the repository folder as an id-numbered file, inserts its Files row and records the
 * source in AddedFiles. FileIntake does the same work and reports an IntakeResult. With
 * repositoryFlag 1 sources are copied, and with 0 they are recorded where they lie. Triggers
 * created inside the tests make inserts or deletes fail, which exposes how a row, its copy and its
 * source record are kept together, and small mounted disks show how a full disk is reported.
 */
#include "store/intake/RepositoryImport.h"
#include "StoreTestSql.h"
#include "StoreTestSupport.h"
#include "store/intake/AddFileOptions.h"
#include "store/intake/FileIntake.h"
#include "store/intake/IntakeRun.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TFiles.h"

#include "IntakeFixture.h"
#include "SmallDisk.h"
#include "store/intake/RepositoryCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Puts every test in repository mode, with a folder under the library home's data Repository
// folder, so the import is allowed to write there.
class RepositoryImportTest : public IntakeFixture
{
protected:
    void SetUp() override
    {
        IntakeFixture::SetUp();
        // After a fatal failure in the base SetUp the library and context are unusable, so
        // returning keeps this setup from touching them.
        if (HasFatalFailure())
            return;
        context.repositoryFlag = 1;
        info.context = &context;
        info.SetFolder(library.home().dataFolder() + QStringLiteral("Repository/test/"));
    }

    // Lists plain files sorted by name, so the expectations can be written in order and
    // sub-folders are never counted.
    QStringList repositoryFiles() const
    {
        return QDir(info.folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    RepositoryInfo info;
};

TEST_F(RepositoryImportTest, GathersAndCopiesAFolderTreeOnce)
{
    make(QStringLiteral("a.pdf"), "%PDF-1.4 not really");
    make(QStringLiteral("docs/a.pdf"), "another a");
    make(QStringLiteral("docs/notes.txt"));
    make(QStringLiteral("docs/~lock.txt"));
    make(QStringLiteral("docs/scratch.tmp"));
    make(QStringLiteral("docs/README"));
    make(QStringLiteral("docs/.svn/entries.txt"));
    // With this option set, the gather does not enter .svn, so entries.txt is never collected.
    host.options.insert(QStringLiteral("IgnoreSVNFiles"), 1);
    QStringList paths;
    ASSERT_TRUE(GatherFilesForImport(files.path(), true, paths, host));
    // Six of the seven files are gathered. The lock, .tmp and extensionless files are left for the
    // import's own filters, which is why only three come in.
    EXPECT_EQ(paths.size(), 6); // .svn is not entered; the rest is filtered by the import
    EXPECT_EQ(host.progressCaptions.value(0), QStringLiteral("收集文件中..."));

    // Sorting fixes the order, and with it the ids. The sorted paths run a.pdf, docs/README,
    // docs/a.pdf, docs/notes.txt and so on, so the accepted ones get ids 1, 2 and 3.
    paths.sort();
    // With the last argument true no information dialog opens, as the empty dialog lists below
    // confirm.
    EXPECT_EQ(ImportFilesToRepository(paths, nullptr, info, true), 3);
    // The two sources named a.pdf stay apart through the id prefix in their copies' names, while
    // both rows keep the plain name.
    EXPECT_EQ(repositoryFiles(), (QStringList{QStringLiteral("000001_a.pdf"), QStringLiteral("000002_a.pdf"),
                                              QStringLiteral("000003_notes.txt")}));
    // rows joins each result row's columns with '|', so each string is id|Path|Name.
    EXPECT_EQ(
        rows(QStringLiteral("select idFile, Path, Name from Files order by idFile")),
        (QStringList{QStringLiteral("1|") + info.folder + QStringLiteral("000001_a.pdf|a.pdf"),
                     QStringLiteral("2|") + info.folder + QStringLiteral("000002_a.pdf|a.pdf"),
                     QStringLiteral("3|") + info.folder + QStringLiteral("000003_notes.txt|notes.txt")}));
    // AddedFiles holds, under each new row's id, the path of the source it was made from.
    EXPECT_EQ(rows(QStringLiteral("select FileID, FileName from AddedFiles order by FileID")),
              (QStringList{QStringLiteral("1|%1").arg(files.filePath(QStringLiteral("a.pdf"))),
                           QStringLiteral("2|%1").arg(files.filePath(QStringLiteral("docs/a.pdf"))),
                           QStringLiteral("3|%1").arg(files.filePath(QStringLiteral("docs/notes.txt")))}));
    EXPECT_TRUE(host.singleDialogs.isEmpty());
    EXPECT_TRUE(host.multipleDialogs.isEmpty());

    // A second import of the same unchanged sources adds nothing and copies nothing.
    EXPECT_EQ(ImportFilesToRepository(paths, nullptr, info, true), 0);
    EXPECT_EQ(repositoryFiles().size(), 3);

    // Once its library file is gone, a source comes in again.
    CTFiles record(&context);
    // Removing row 3 through the table class frees its source, so the import below counts
    // docs/notes.txt as one new file.
    ASSERT_TRUE(record.DeleteByID(3));
    EXPECT_EQ(
        ImportFilesToRepository({files.filePath(QStringLiteral("docs/notes.txt"))}, nullptr, info, true), 1);
}

// With dialogs on, one added file opens a single dialog with its id, and several files open one
// multiple dialog with all their ids. A progress range is recorded only for the two-file call.
TEST_F(RepositoryImportTest, InformationDialogsOpenForWhatWasAdded)
{
    const QString a = make(QStringLiteral("a.txt"));
    const QString b = make(QStringLiteral("b.txt"));
    const QString c = make(QStringLiteral("c.txt"));
    EXPECT_EQ(ImportFilesToRepository({a}, nullptr, info, false), 1);
    EXPECT_EQ(host.singleDialogs, QList<int>{1});
    EXPECT_EQ(ImportFilesToRepository({b, c}, nullptr, info, false), 2);
    EXPECT_EQ(host.multipleDialogs, QList<QList<int>>{(QList<int>{2, 3})});
    EXPECT_EQ(host.progressRanges, QList<int>{2});
    // Importing a again adds nothing and opens no further dialog.
    EXPECT_EQ(ImportFilesToRepository({a}, nullptr, info, false), 0);
    EXPECT_EQ(host.singleDialogs.size(), 1);
}

// Within one run, and so within one batch, a source given again is not copied again.
TEST_F(RepositoryImportTest, ASourceGivenTwiceInOneRunIsCopiedOnce)
{
    const QString a = make(QStringLiteral("a.txt"));
    const QString b = make(QStringLiteral("b.txt"));
    // A repeated path counts once within a call: two files give two copies, two rows and two
    // source records.
    EXPECT_EQ(ImportFilesToRepository({a, b, a, b}, nullptr, info, true), 2);
    EXPECT_EQ(repositoryFiles().size(), 2);
    EXPECT_EQ(count(QStringLiteral("Files")), 2);
    EXPECT_EQ(count(QStringLiteral("AddedFiles")), 2);
}

// A copy that cannot be made adds no row and records nothing; a refused file leaves no copy.
TEST_F(RepositoryImportTest, FailedCopiesAndRefusedFilesLeaveNothing)
{
    // The quote and percent sign must reach SQL and the copy's name unchanged, as the final
    // listing shows.
    const QString a = make(QStringLiteral("it's_100%.txt"));
    ASSERT_TRUE(QDir().mkpath(info.folder));
    {
        // Copying into the read-only folder fails, so no row or record may follow.
        ReadOnlyFolder readOnly(info.folder);
        EXPECT_EQ(ImportFilesToRepository({a}, nullptr, info, true), 0);
    }
    EXPECT_EQ(count(QStringLiteral("Files")), 0);
    EXPECT_EQ(count(QStringLiteral("AddedFiles")), 0);
    EXPECT_TRUE(repositoryFiles().isEmpty());

    // The trigger aborts every insert into Files. Whatever the import copied for the refused row
    // must not stay in the folder, and no source is recorded.
    ASSERT_EQ(
        StoreTest::RunScript(library.db(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Files "
                                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END;")),
        QString());
    EXPECT_EQ(ImportFilesToRepository({a}, nullptr, info, true), 0);
    EXPECT_TRUE(repositoryFiles().isEmpty());
    EXPECT_EQ(count(QStringLiteral("AddedFiles")), 0);

    ASSERT_EQ(StoreTest::RunScript(library.db(), QStringLiteral("DROP TRIGGER refuse;")), QString());
    // Once the trigger is gone the import succeeds, and the copy is still numbered 000001.
    EXPECT_EQ(ImportFilesToRepository({a}, nullptr, info, true), 1);
    EXPECT_EQ(repositoryFiles(), QStringList{QStringLiteral("000001_it's_100%.txt")});
}

TEST_F(RepositoryImportTest, AFullDiskIsToldAsSuchAndLeavesNoHalfCopy)
{
    ASSERT_TRUE(QDir().mkpath(info.folder));
    // Mounts a small disk over the repository folder. Where mounting is impossible the test is
    // skipped, not failed.
    const SmallDisk disk(info.folder, 64);
    if (!disk.mounted())
        GTEST_SKIP() << "no small disk can be mounted here (needs root and mount namespaces)";
    // The test requires that some of the six 20 KiB sources fit on the small disk and some do not.
    constexpr int kSize = 20 * 1024;
    QStringList sources;
    for (int i = 0; i < 6; ++i)
        sources << make(QStringLiteral("big%1.txt").arg(i), QByteArray(kSize, char('a' + i)));
    // On this thread, which alone sees the small disk.
    FileIntake intake(context, nullptr, IntakeRun::Unattended());
    // importSources runs on this thread and returns counts and per-file failure texts, not just a
    // number added.
    const IntakeResult result = intake.importSources(sources, info);
    EXPECT_GT(result.added, 0);
    ASSERT_GT(result.failed, 0);
    // Each failure must carry the full-disk wording together with the repository folder's path.
    for (const QString& failure : result.failures) {
        EXPECT_TRUE(failure.contains(QStringLiteral("磁盘已满")) && failure.contains(info.folder))
            << failure.toStdString();
    }
    const QStringList copies = repositoryFiles();
    EXPECT_EQ(copies.size(), result.added);
    // Every copy left behind has its final name and its full size, so a write cut short by the
    // full disk left nothing partial.
    for (const QString& copy : copies) {
        EXPECT_FALSE(IsTemporaryCopyName(copy)) << copy.toStdString();
        EXPECT_EQ(QFileInfo(info.folder + copy).size(), kSize) << copy.toStdString();
    }
    // There is exactly one row per finished copy.
    EXPECT_EQ(count(QStringLiteral("Files")), result.added);
}

TEST_F(RepositoryImportTest, AFullDiskUnderTheLibraryIsToldAsSuch)
{
    const QString folder = files.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const SmallDisk disk(folder, 512);
    if (!disk.mounted())
        GTEST_SKIP() << "no small disk can be mounted here (needs root and mount namespaces)";
    // The library is closed so its file can be copied whole onto the small disk and opened there.
    // The context is then pointed at that copy in direct mode.
    library.close();
    const QString path = folder + QStringLiteral("/full.twk");
    ASSERT_TRUE(QFile::copy(library.path(), path));
    CLibraryDatabase database;
    ASSERT_TRUE(database.Open(path));
    context.database = &database;
    context.libraryPath = path;
    context.repositoryFlag = 0;
    QStringList sources;
    // Three hundred in-place records must all be written into the database on the small disk.
    for (int i = 0; i < 300; ++i)
        sources << make(QStringLiteral("f%1.txt").arg(i));
    {
        QFile filler(folder + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Writes blocks until a write or flush falls short, so the disk is full before the intake
        // starts.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    FileIntake intake(context, nullptr, IntakeRun::Unattended());
    const IntakeResult result = intake.addInPlace(sources);
    ASSERT_GT(result.failed, 0);
    for (const QString& failure : result.failures) {
        EXPECT_TRUE(failure.contains(QStringLiteral("磁盘已满")) && failure.contains(folder))
            << failure.toStdString();
    }
    // The filler is removed, and then the database must still pass SQLite's integrity check after
    // the writes that failed.
    QFile::remove(folder + QStringLiteral("/filler"));
    EXPECT_EQ(StoreTest::QueryRows(database, QStringLiteral("PRAGMA integrity_check;")), QStringList{"ok"});
}

// A source record that cannot be written takes its row and copy with it; when even the row cannot
// be taken out again, the whole batch goes rather than leave a row without its record.
TEST_F(RepositoryImportTest, AFailedSourceRecordLeavesNoRowBehind)
{
    // Both modes run. Flag 1 copies sources and flag 0 records them in place, which is why the
    // expected copy counts are 2 and 0.
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        context.repositoryFlag = flag;
        // Each mode gets its own folder, and sources are made under a folder named after the flag,
        // so one pass's files never count in the other.
        info.SetFolder(library.home().dataFolder() + QStringLiteral("Repository/records%1/").arg(flag));
        auto source = [&](const char* name) { return make(QStringLiteral("%1/%2.txt").arg(flag).arg(name)); };
        // Only source records whose path contains /bad are refused, so good and after go in while
        // bad fails.
        ASSERT_EQ(StoreTest::RunScript(
                      library.db(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON AddedFiles WHEN "
                                                   "NEW.FileName LIKE '%/bad%' BEGIN SELECT RAISE(ABORT, "
                                                   "'refused'); END;")),
                  QString());
        // The failing middle source does not stop the one after it: two are added, and bad leaves
        // neither a row nor a copy.
        EXPECT_EQ(
            ImportFilesToRepository({source("good"), source("bad"), source("after")}, nullptr, info, true),
            2);
        EXPECT_EQ(rows(QStringLiteral("select Name from Files order by Name")),
                  (QStringList{QStringLiteral("after.txt"), QStringLiteral("good.txt")}));
        EXPECT_EQ(count(QStringLiteral("AddedFiles")), 2);
        EXPECT_EQ(repositoryFiles().size(), flag ? 2 : 0);

        // Deletes from Files are now refused as well. After bad2's record fails its row cannot be
        // taken out, so the whole batch is undone, first included, and every count stays as it
        // was.
        ASSERT_EQ(StoreTest::RunScript(
                      library.db(), QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON Files BEGIN SELECT "
                                                   "RAISE(ABORT, 'kept'); END;")),
                  QString());
        EXPECT_EQ(ImportFilesToRepository({source("first"), source("bad2")}, nullptr, info, true), 0);
        EXPECT_EQ(count(QStringLiteral("Files")), 2);
        EXPECT_EQ(count(QStringLiteral("AddedFiles")), 2);
        EXPECT_EQ(repositoryFiles().size(), flag ? 2 : 0);
        // Triggers and rows are cleared so the next flag starts from an empty library.
        ASSERT_EQ(
            StoreTest::RunScript(library.db(), QStringLiteral("DROP TRIGGER refuse; DROP TRIGGER keep; "
                                                              "DELETE FROM AddedFiles; DELETE FROM Files;")),
            QString());
    }
}

// A library file may name any folder as its repository; only allowed folders are written.
TEST_F(RepositoryImportTest, ARepositoryOutsideTheDataFolderIsNeverWritten)
{
    const QString a = make(QStringLiteral("a.txt"));
    QTemporaryDir elsewhere;
    // For a folder outside the data folder nothing is copied or inserted, and the folder is not
    // even created.
    info.SetFolder(elsewhere.filePath(QStringLiteral("stolen/")));
    EXPECT_EQ(ImportFilesToRepository({a}, nullptr, info, true), 0);
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("stolen"))));
    EXPECT_EQ(count(QStringLiteral("Files")), 0);
    // A path that climbs out of Repository through .. into Workspace is refused in the same way.
    info.SetFolder(library.home().dataFolder() + QStringLiteral("Repository/../Workspace/x/"));
    EXPECT_EQ(ImportFilesToRepository({a}, nullptr, info, true), 0);
    EXPECT_EQ(count(QStringLiteral("Files")), 0);
}

TEST_F(RepositoryImportTest, DirectModeRecordsSourcesWhereTheyLie)
{
    // Direct mode with a type filter: only the txt source is accepted, it is recorded at its own
    // path, and the repository folder is never made.
    context.repositoryFlag = 0;
    const QString a = make(QStringLiteral("a.txt"));
    const QString b = make(QStringLiteral("b.pdf"));
    AddFileOptions options;
    options.acceptedTypes.Add(1, QStringLiteral("txt"));
    EXPECT_EQ(ImportFilesToRepository({a, b}, &options, info, true), 1);
    EXPECT_EQ(rows(QStringLiteral("select Path from Files")), QStringList{a});
    EXPECT_FALSE(QFileInfo::exists(info.folder));
    // Adding the recorded source again adds nothing in direct mode either.
    EXPECT_EQ(ImportFilesToRepository({a}, &options, info, true), 0);
}

// Another program inserting between the naming of the copy and the insert: the library file's id
// is the one its insert got, not the number in the copy's name.
TEST_F(RepositoryImportTest, IdsComeFromTheInsertItself)
{
    const QString a = make(QStringLiteral("a.txt"));
    // The trigger inserts another row just before a.txt's row. That other row takes id 1, the id
    // the copy's name was made from, and a.txt's row gets 2.
    ASSERT_EQ(StoreTest::RunScript(
                  library.db(),
                  QStringLiteral("CREATE TRIGGER other BEFORE INSERT ON Files WHEN NEW.Name = 'a.txt' "
                                 "BEGIN INSERT INTO Files (Path, Name) VALUES ('/elsewhere/b.txt', "
                                 "'b.txt'); END;")),
              QString());
    ASSERT_EQ(ImportFilesToRepository({a}, nullptr, info, false), 1);
    const QStringList row = rows(QStringLiteral("select idFile, Path from Files where Name = 'a.txt'"));
    ASSERT_EQ(row.size(), 1);
    const QString id = row[0].section(QLatin1Char('|'), 0, 0);
    // The copy keeps the name it was given, 000001_a.txt, even though its row's id is 2.
    EXPECT_EQ(row[0].section(QLatin1Char('|'), 1), info.folder + QStringLiteral("000001_a.txt"));
    EXPECT_EQ(id, QStringLiteral("2"));
    EXPECT_EQ(rows(QStringLiteral("select FileID from AddedFiles")), QStringList{id});
    // The information dialog opens for the id the insert returned.
    EXPECT_EQ(host.singleDialogs, QList<int>{2});
}

// A run's copies are numbered with the ids their rows get, from where the library's ids stand, also
// when a name is taken in the folder and when another program added rows since the last run.
TEST_F(RepositoryImportTest, CopiesAreNumberedWithTheNextIds)
{
    ASSERT_TRUE(QDir().mkpath(info.folder));
    // A file already named 000002_b.txt forces b's copy to the (1) name, while b's row still gets
    // id 2.
    QFile taken(info.folder + QStringLiteral("000002_b.txt"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    const QStringList first = {make(QStringLiteral("a.txt")), make(QStringLiteral("b.txt")),
                               make(QStringLiteral("c.txt"))};
    ASSERT_EQ(ImportFilesToRepository(first, nullptr, info, true), 3);
    // A row added outside the import takes id 4, so the next run numbers its copies from 5.
    ASSERT_EQ(
        StoreTest::RunScript(library.db(),
                             QStringLiteral("INSERT INTO Files (Path, Name) VALUES ('/x/d.txt', 'd.txt');")),
        QString());
    ASSERT_EQ(ImportFilesToRepository({make(QStringLiteral("e.txt")), make(QStringLiteral("f.txt"))}, nullptr,
                                      info, true),
              2);
    const QString folder = info.folder;
    EXPECT_EQ(
        rows(QStringLiteral("select idFile, replace(Path, '%1', '') from Files order by idFile").arg(folder)),
        (QStringList{QStringLiteral("1|000001_a.txt"), QStringLiteral("2|000002_b(1).txt"),
                     QStringLiteral("3|000003_c.txt"), QStringLiteral("4|/x/d.txt"),
                     QStringLiteral("5|000005_e.txt"), QStringLiteral("6|000006_f.txt")}));
    // The existing 000002_b.txt stays beside the copies and belongs to no row.
    EXPECT_EQ(repositoryFiles(),
              (QStringList{QStringLiteral("000001_a.txt"), QStringLiteral("000002_b(1).txt"),
                           QStringLiteral("000002_b.txt"), QStringLiteral("000003_c.txt"),
                           QStringLiteral("000005_e.txt"), QStringLiteral("000006_f.txt")}));
}

// A long run works in a cache of its own size; the connection has its own again afterwards.
TEST_F(RepositoryImportTest, ALongRunLeavesTheConnectionsCacheAsItWas)
{
    // Two thousand entries of one path: only one is imported, and the cache size read before the
    // run must be back afterwards.
    const int before = StoreTest::QueryInt(library.db(), QStringLiteral("PRAGMA cache_size;"));
    const QStringList sources(2000, make(QStringLiteral("a.txt")));
    EXPECT_EQ(ImportFilesToRepository(sources, nullptr, info, true), 1);
    EXPECT_EQ(StoreTest::QueryInt(library.db(), QStringLiteral("PRAGMA cache_size;")), before);
    EXPECT_EQ(repositoryFiles(), QStringList{QStringLiteral("000001_a.txt")});
}

TEST_F(RepositoryImportTest, GatheringStopsAtTheFileLimit)
{
    for (int i = 0; i < 4; ++i)
        make(QStringLiteral("f%1.txt").arg(i));
    // With a limit of 3, gathering stops after three of the four files and sends the host one
    // message holding the limit.
    host.options.insert(QStringLiteral("Maximumfiles"), 3);
    QStringList paths;
    ASSERT_TRUE(GatherFilesForImport(files.path(), false, paths, host));
    EXPECT_EQ(paths.size(), 3);
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("无法添加超过 3 个文件")});
}

// A file left out for the options is named with its reason, as failures are, in both modes.
TEST_F(RepositoryImportTest, FilesLeftOutForTheOptionsAreNamed)
{
    // The cases are two names without an extension, two temporary-looking names with .tmp in
    // either case, a .desktop file, and a .txt outside the accepted type. Each carries the reason
    // its skip text must show.
    const struct
    {
        QString name;
        QString reason;
    } cases[] = {
        {"README", "按选项忽略没有扩展名的文件"}, {"docs/Makefile", "按选项忽略没有扩展名的文件"},
        {"~lock.pdf", "按选项忽略临时文件"},      {"scratch.TMP", "按选项忽略临时文件"},
        {"start.desktop", "按选项忽略快捷方式"},  {"notes.txt", "不是所选的文件类型"},
    };
    QStringList paths;
    for (const auto& c : cases)
        paths << make(c.name);
    AddFileOptions options;
    // The accepted type is given here with its leading dot, while the direct-mode test gives txt
    // without one.
    options.acceptedTypes.Add(1, QStringLiteral(".pdf"));
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        context.repositoryFlag = flag;
        host.messages.clear();
        IntakeResult result;
        // Skips are not failures: failed stays 0, every case counts as skipped, and result.skips
        // keeps the order the paths were given.
        EXPECT_EQ(ImportFilesToRepository(paths, &options, info, true, &result), 0);
        EXPECT_EQ(result.failed, 0);
        EXPECT_EQ(result.skipped, int(std::size(cases)));
        ASSERT_EQ(result.skips.size(), int(std::size(cases)));
        ASSERT_EQ(host.messages.size(), 1);
        for (int i = 0; i < int(std::size(cases)); ++i) {
            // Each skip reads as the source path, a full-width colon and the reason.
            EXPECT_EQ(result.skips.at(i), paths.at(i) + "：" + cases[i].reason);
            EXPECT_TRUE(host.messages.first().contains(result.skips.at(i)))
                << host.messages.first().toStdString();
        }
        // All skips go into one host message that starts with their count, 6 here.
        EXPECT_TRUE(host.messages.first().startsWith("有 6 个文件按导入选项未添加。"));
        EXPECT_EQ(count(QStringLiteral("Files")), 0);
    }
}

// What a repository import tells and stores names the source or the final copy, never the copy's
// temporary name: its messages, and the title made from the file name.
TEST_F(RepositoryImportTest, NothingNamesTheTemporaryCopy)
{
    const QString a = make(QStringLiteral("a.txt"));
    // Refusing every insert makes the import report one failure, and that message must name the
    // source, never the temporary copy.
    ASSERT_EQ(
        StoreTest::RunScript(library.db(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Files "
                                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END;")),
        QString());
    // With titles made from file names, the title comes from the final copy's name without its
    // extension, 000001_a.
    host.options.insert(QStringLiteral("AutoGenerateTitle"), 1);
    IntakeResult result;
    EXPECT_EQ(ImportFilesToRepository({a}, nullptr, info, true, &result), 0);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.first().contains(a)) << host.messages.first().toStdString();
    EXPECT_FALSE(host.messages.first().contains(".pellam-part")) << host.messages.first().toStdString();

    ASSERT_EQ(StoreTest::RunScript(library.db(), QStringLiteral("DROP TRIGGER refuse;")), QString());
    EXPECT_EQ(ImportFilesToRepository({a}, nullptr, info, false), 1);
    EXPECT_EQ(rows(QStringLiteral("select Title from Files")), QStringList{"000001_a"});
}

} // namespace
