/*
 * Tests exporting library files to zip archives and folders and importing zips and folders into a
 * library. Free helpers that turn names into safe file names and archive paths are checked on
 * tables of cases. The fixture gives each test a temporary root with a RecordingHost whose data
 * folder lies inside it, and addFiles writes source files and adds them to a TempLibrary. Export
 * tests check archives with python3 and unzip, cancellation, failed or partial copies, written
 * properties and databases held open by this process. Import tests check both repository flags,
 * the file limit, rows refused by a trigger, links leaving the chosen folder and the wording of
 * messages.
 */
#include "DialogTestSupport.h"
#include "OrganiseTestSupport.h"
#include "StoreTestSql.h"

#include "transfer/TransferExport.h"
#include "transfer/ZipExtractor.h"
#include "transfer/ZipImport.h"
#include "transfer/ZipWriter.h"

#include "store/intake/AddFileOptions.h"
#include "store/intake/RepositoryImport.h"
#include "store/schema/LibrarySchema.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TFiles.h"
#include "store/tables/TTags.h"

#include "FileTreeSupport.h"
#include "SmallDisk.h"

#include <QDirIterator>
#include <QStandardPaths>

using namespace OrganiseTest;

namespace {

using TestFiles::RunProgram;

class TransferExportTest : public ::testing::Test
{
protected:
    // Every test writes below root, so an invalid temporary folder stops it before anything is
    // written.
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // Adds files (name -> content) below a source folder to the library in direct mode.
    QList<int> addFiles(TempLibrary& library, const QList<QPair<QString, QByteArray>>& files)
    {
        QStringList paths;
        for (const auto& [name, content] : files) {
            const QString path = root.path() + "/sources/" + name;
            EXPECT_TRUE(WriteFile(path, content));
            paths << path;
        }
        RepositoryInfo info;
        info.context = &library.context;
        EXPECT_EQ(ImportFilesToRepository(paths, nullptr, info, true), paths.size());
        QList<int> ids;
        CTFiles lookup(&library.context);
        for (const QString& path : paths)
            ids << lookup.FindIDByPath(path);
        return ids;
    }

    // Declared before host, so root exists and has its path when host is built from root.path().
    QTemporaryDir root;
    RecordingHost host{root.path() + "/data"};
};

} // namespace

// Slashes, backslashes, newlines and tabs each become an underscore, so a name can never climb out
// of or into a folder; names that are empty, only spaces, "." or ".." get a fixed placeholder, and
// non-ASCII text and inner spaces are kept.
TEST(TransferNames, FreeTextNamesBecomeOneSafeComponent)
{
    struct Case
    {
        QString name;
        QString safe;
    };
    const Case cases[] = {
        {"report.pdf", "report.pdf"},
        {"a/b.pdf", "a_b.pdf"},
        {"..\\..\\x.pdf", ".._.._x.pdf"},
        {"/etc/passwd", "_etc_passwd"},
        {"..", "未命名"},
        {".", "未命名"},
        {"", "未命名"},
        {"  ", "未命名"},
        {"a\nb\tc", "a_b_c"},
        {"文档 一.docx", "文档 一.docx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeOutputName(c.name), c.safe) << c.name.toStdString();

    // 300 copies of a three-byte UTF-8 character plus ".pdf" is 904 bytes; the result must fit in
    // 255 bytes and still end with the extension.
    const QString longName = QString(300, QChar(0x6587)) + ".pdf";
    const QString shortened = SafeOutputName(longName);
    EXPECT_LE(shortened.toUtf8().size(), 255);
    EXPECT_TRUE(shortened.endsWith(".pdf"));
}

// A suffix is added to "/out" and to a bare ".zip", but not to a path that already holds ".zip" in
// any case, even inside a folder name or a longer extension.
TEST(TransferNames, ArchivePathsGetZipUnlessTheyHoldIt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/out", "/out.zip"},     {"/a.zip/b", "/a.zip/b"},       {".zip", ".zip.zip"},
        {"/x/Y.ZIP", "/x/Y.ZIP"}, {"/x/y.zipper", "/x/y.zipper"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(ZipArchivePath(path), QString::fromUtf8(expected)) << path;
}

TEST_F(TransferExportTest, SelectionArchivesAreReadByUnzipAndPython)
{
    const QString python = QStandardPaths::findExecutable("python3");
    const QString unzip = QStandardPaths::findExecutable("unzip");
    // Both programs read the archive here, so without them the test has nothing to check.
    if (python.isEmpty() || unzip.isEmpty())
        GTEST_SKIP() << "python3 and unzip are needed";
    TempLibrary library(host, root.path());
    const QList<int> ids =
        addFiles(library, {{"one/a.txt", "alpha"}, {"two/a.txt", "second alpha"}, {"文档.txt", "中文内容"}});

    for (const QByteArray& password : {QByteArray(), QByteArray("pa55 word")}) {
        // Numbered by password length, 0 and 9, so the two archives do not overwrite each other.
        const QString archive = root.path() + "/selection-" + QString::number(password.size());
        const ExportReport report = ExportSelectionToZip(library.context, ids, archive, password, true);
        ASSERT_TRUE(report.ok) << report.error.toStdString();
        EXPECT_EQ(report.exported, 3);
        EXPECT_TRUE(report.failed.isEmpty());
        const QString written = archive + ".zip";

        // Two files of one name: the second gets a number, nothing is lost.
        QStringList pythonArgs = {
            "-c",
            "import sys, zipfile\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "pwd = sys.argv[2].encode() or None\n"
            "for n in sorted(z.namelist()):\n"
            "    sys.stdout.buffer.write(n.encode() + b'=' + z.read(n, pwd=pwd) + b'\\n')\n",
            written, QString::fromUtf8(password)};
        // The script writes raw bytes, so names and contents are compared exactly, including the
        // Chinese file. two/a.txt, added second, comes out as "a (1).txt".
        EXPECT_EQ(QString::fromUtf8(RunProgram(python, pythonArgs)),
                  QStringLiteral("a (1).txt=second alpha\na.txt=alpha\n文档.txt=中文内容\n"));
        // -p writes one entry's contents to standard output, here the renamed duplicate.
        QStringList unzipArgs = {"-p"};
        if (!password.isEmpty())
            unzipArgs << "-P" << QString::fromUtf8(password);
        unzipArgs << written << "a (1).txt";
        EXPECT_EQ(RunProgram(unzip, unzipArgs), QByteArray("second alpha"));
        if (!password.isEmpty()) {
            // With a wrong password unzip must not produce a result, so the entries really are
            // encrypted.
            EXPECT_TRUE(RunProgram(unzip, {"-p", "-P", "wrong", written, "a.txt"}).isNull());
        }
    }
}

TEST_F(TransferExportTest, CancellingAZipExportOfAnItemLeavesNoArchive)
{
    TempLibrary library(host, root.path());
    const QList<int> ids = addFiles(library, {{"a.txt", "a"}, {"b.txt", "b"}});
    // A progress object that reports cancelled at its very first check, so the export stops before
    // the archive is finished.
    struct Cancelled : IStoreProgress
    {
        void setCaption(const QString&) override {}
        void setRange(int) override {}
        void setText(const QString&) override {}
        void setPos(int) override {}
        void step() override {}
        bool cancelled() override { return true; }
    };
    RecordingHost cancelling(root.path() + "/data");
    // Every progress the export asks of this host is the cancelling one.
    cancelling.user.onProgress = [](const QString&, int) { return std::make_unique<Cancelled>(); };
    library.context.host = &cancelling;
    const ExportReport report =
        ExportSelectionToZip(library.context, ids, root.path() + "/out.zip", {}, true);
    EXPECT_TRUE(report.cancelled);
    // A cancelled export must remove what it began writing, not leave a partial archive.
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/out.zip"));
    // cancelling goes out of scope before library, so the context must not keep pointing at it.
    library.context.host = &host;
}

TEST_F(TransferExportTest, FolderExportReportsFailedCopiesAndLeavesTheSourcesAlone)
{
    TempLibrary library(host, root.path());
    const QList<int> ids =
        addFiles(library, {{"x/a.txt", "first"}, {"y/a.txt", "later"}, {"gone.txt", "gone"}});
    const QString gone = root.path() + "/sources/gone.txt";
    // The row for gone.txt remains while its file is gone, so exactly one copy must fail.
    ASSERT_TRUE(QFile::remove(gone));

    const QString out = root.path() + "/out/";
    const ExportReport report = ExportSelectionToFolder(library.context, ids, out);
    // One failed copy does not make the whole export fail; it is listed in failed instead.
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(report.exported, 2);
    ASSERT_EQ(report.failed.size(), 1);
    EXPECT_TRUE(report.failed.first().contains("gone.txt"));
    // Two files of one name leave one, the later copy.
    EXPECT_EQ(Below(out), QStringList({"a.txt"}));
    EXPECT_EQ(ReadFile(out + "a.txt"), QByteArray("later"));
    // The export copies, so the first source still holds its own content.
    EXPECT_EQ(ReadFile(root.path() + "/sources/x/a.txt"), QByteArray("first"));
}

// Each copy carries all six properties of its row, the library's tags as its keywords; the
// library's own file keeps its own.
TEST_F(TransferExportTest, FolderExportWritesTheRowsSixPropertiesIntoTheCopies)
{
    TempLibrary library(host, root.path() + "/lib");
    const QString made = root.path() + "/made.docx";
    // The source document starts with its own title and author, which the row's values must
    // replace in the copy only.
    ASSERT_TRUE(OrganiseTest::makeDocx(made, QStringLiteral("Old title"), QStringLiteral("Ann")));
    const QList<int> ids = addFiles(library, {{"report.docx", ReadFile(made)}});
    CTFiles row(&library.context);
    ASSERT_TRUE(row.SelectByID(ids[0]) && row.rowLoaded());
    row.Title = QStringLiteral("年度报告");
    row.Subject = QStringLiteral("财务");
    row.Author = QStringLiteral("王芳");
    row.Category = QStringLiteral("内部资料");
    row.Comments = QStringLiteral("第二稿");
    // The new values are written to the library's row only; the document itself is not touched
    // here.
    ASSERT_TRUE(row.Update());
    AddTagToFile(library.database, ids[0], CTTags(&library.database).FindOrAdd(QStringLiteral("海滩")));

    const QString out = root.path() + "/out";
    ASSERT_TRUE(ExportSelectionToFolder(library.context, ids, out).ok);
    const QString core = OrganiseTest::coreXmlOf(out + "/report.docx");
    for (const char* text : {"年度报告", "财务", "王芳", "内部资料", "第二稿", "海滩"})
        EXPECT_TRUE(core.contains(QString::fromUtf8(text))) << text << ": " << core.toStdString();
    EXPECT_TRUE(OrganiseTest::coreXmlOf(row.Path).contains(QStringLiteral("Old title")));
}

// Six files of 20 * 1024 bytes each, each filled with its own letter, are exported onto a small
// disk mounted over out.
TEST_F(TransferExportTest, AFolderExportToAFullDiskSaysSoAndLeavesOnlyWholeFiles)
{
    TempLibrary library(host, root.path());
    constexpr int kSize = 20 * 1024;
    QList<QPair<QString, QByteArray>> files;
    for (int i = 0; i < 6; ++i)
        files.append({QStringLiteral("big%1.txt").arg(i), QByteArray(kSize, char('a' + i))});
    const QList<int> ids = addFiles(library, files);
    const QString out = root.path() + "/out";
    ASSERT_TRUE(QDir().mkpath(out));
    const SmallDisk disk(out, 64);
    if (!disk.mounted())
        GTEST_SKIP() << "no small disk can be mounted here (needs root and mount namespaces)";

    const ExportReport report = ExportSelectionToFolder(library.context, ids, out);
    EXPECT_GT(report.exported, 0);
    ASSERT_FALSE(report.failed.isEmpty());
    // Every failure names the disk-full condition and the target folder.
    for (const QString& failure : report.failed)
        EXPECT_TRUE(failure.contains(QStringLiteral("磁盘已满")) && failure.contains(out))
            << failure.toStdString();
    // Hidden files are listed too, so a half-written temporary copy would be counted.
    const QStringList written = QDir(out).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(written.size(), report.exported) << written.join(' ').toStdString();
    // Every file left on disk has its full size, so a copy cut short by the full disk must be
    // removed.
    for (const QString& name : written)
        EXPECT_EQ(QFileInfo(out + '/' + name).size(), kSize) << name.toStdString();
}

// A row whose file is a database this process holds open is copied through SQLite, and the look
// at whether it can be read opens no descriptor of it that would drop the connection's locks.
TEST_F(TransferExportTest, FolderExportOfAnOpenDatabaseKeepsItsLocks)
{
    TempLibrary library(host, root.path() + "/lib");
    TempLibrary other(host, root.path() + "/other", QStringLiteral("Other.twk"));
    ASSERT_EQ(StoreTest::Execute(other.database, "CREATE TABLE Marker (value TEXT);"), 0);
    ASSERT_EQ(StoreTest::Execute(other.database, "INSERT INTO Marker VALUES ('kept');"), 0);
    // Precondition: the open connection holds locks on Other.twk, so a loss of them after the
    // export can be detected.
    ASSERT_FALSE(OtherProcessCouldLock(other.context.libraryPath));
    const QList<int> ids = addFiles(library, {{"db.txt", "db"}});
    // The row now names the other library's database file while keeping its name db.txt, which is
    // the name the copy gets.
    ASSERT_EQ(StoreTest::Execute(library.database, BoundSql("UPDATE Files SET Path = ? WHERE idFile = ?;",
                                                            {other.context.libraryPath, ids.at(0)})),
              0);

    const QString out = root.path() + "/out";
    const ExportReport report = ExportSelectionToFolder(library.context, ids, out);
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(report.exported, 1);
    EXPECT_TRUE(report.failed.isEmpty()) << report.failed.join('\n').toStdString();
    EXPECT_FALSE(OtherProcessCouldLock(other.context.libraryPath)) << "the connection lost its locks";
    CLibraryDatabase copy;
    ASSERT_TRUE(copy.Open(out + "/db.txt"));
    // The copy is a working database that holds the row written through the open connection.
    EXPECT_EQ(StoreTest::QueryInt(copy, "SELECT count(*) FROM Marker WHERE value = 'kept';"), 1);
}

// The library archive names every file it could not read and takes the rest; a file that is a
// database this process holds open goes in as a copy, and its connection keeps working.
TEST_F(TransferExportTest, LibraryArchiveReportsUnreadableFilesAndCopiesOpenDatabases)
{
    TempLibrary library(host, root.path() + "/lib");
    TempLibrary other(host, root.path() + "/other", QStringLiteral("Other.twk"));
    ASSERT_EQ(StoreTest::Execute(other.database, "CREATE TABLE Marker (value TEXT);"), 0);
    ASSERT_EQ(StoreTest::Execute(other.database, "INSERT INTO Marker VALUES ('kept');"), 0);
    const QList<int> ids = addFiles(
        library, {{"keep.txt", "kept"}, {"gone.txt", "gone"}, {"folder.txt", "folder"}, {"db.txt", "db"}});
    const QString gone = root.path() + "/sources/gone.txt";
    const QString folder = root.path() + "/sources/folder.txt";
    // gone.txt is deleted and folder.txt is replaced by a folder of the same name, so two rows
    // name something that cannot be read as a file.
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The fourth row now names the other library's open database.
    ASSERT_EQ(StoreTest::Execute(library.database, BoundSql("UPDATE Files SET Path = ? WHERE idFile = ?;",
                                                            {other.context.libraryPath, ids.at(3)})),
              0);

    const QString archive = root.path() + "/out/library.zip";
    QDir().mkpath(root.path() + "/out");
    const ExportReport report =
        ExportLibraryFilesToZip(library.context, ids, archive, root.path() + "/work", {});
    ASSERT_TRUE(report.ok) << report.error.toStdString();
    // keep.txt and db.txt are taken; the two unreadable rows are reported in the order of ids,
    // each with its name and full path.
    EXPECT_EQ(report.exported, 2);
    EXPECT_EQ(report.failed, QStringList({QStringLiteral("gone.txt：无法读取 %1").arg(gone),
                                          QStringLiteral("folder.txt：无法读取 %1").arg(folder)}));

    const QString out = MakePrivateFolder(root.path() + "/x", "e-");
    const ZipExtraction extraction = ExtractZip(archive, {}, out);
    ASSERT_TRUE(extraction.complete());
    QStringList names;
    for (const QString& file : extraction.files)
        names << QFileInfo(file).fileName();
    // Compared by file name only and sorted, so the folder layout inside the archive does not
    // matter here; the library's own database goes in with the two files.
    names.sort();
    EXPECT_EQ(names, QStringList({"Projects.twk", "db.txt", "keep.txt"}));
    for (const QString& file : extraction.files) {
        if (file.endsWith("/db.txt")) {
            CLibraryDatabase copy;
            ASSERT_TRUE(copy.Open(file));
            EXPECT_EQ(StoreTest::QueryInt(copy, "SELECT count(*) FROM Marker WHERE value = 'kept';"), 1);
        }
    }
    // The other connection can still write after its file was copied into the archive.
    EXPECT_EQ(StoreTest::Execute(other.database, "INSERT INTO Marker VALUES ('after');"), 0);
    EXPECT_EQ(StoreTest::QueryInt(other.database, "SELECT count(*) FROM Marker;"), 2);
}

TEST_F(TransferExportTest, ZipImportRowsNameFilesThatExistInBothModes)
{
    const QString archive = root.path() + "/in.zip";
    {
        TempLibrary source(host, root.path() + "/src-lib");
        const QList<int> ids = addFiles(source, {{"d/a.txt", "a"}, {"d/sub/b.pdf", "%PDF-1.4 b"}});
        ASSERT_TRUE(ExportSelectionToZip(source.context, ids, archive, {}, true).ok);
    }
    QDir().mkpath(root.path() + "/lib");
    for (int repository : {0, 1}) {
        TempLibrary library(host, root.path() + "/lib", QStringLiteral("mode%1.twk").arg(repository));
        library.context.repositoryFlag = repository;
        RepositoryInfo info;
        info.context = &library.context;
        info.SetFolder(host.dataFolder("Repository/test"));
        ZipImportResult result;
        AddFileOptions options;
        EXPECT_TRUE(ImportZipIntoLibrary(options, info, archive, {}, &result))
            << host.messages.join('|').toStdString();
        EXPECT_EQ(result.added, 2);
        EXPECT_TRUE(result.skipped.isEmpty());
        // Every row names a file that exists.
        for (int id = 1; id <= 2; ++id) {
            CTFiles row(&library.context);
            ASSERT_TRUE(row.SelectByID(id));
            ASSERT_TRUE(row.rowLoaded());
            EXPECT_TRUE(QFileInfo::exists(row.Path)) << row.Path.toStdString();
        }
        // With flag 0 the import keeps its extracted files in a folder under the host's data
        // folder and reports it; with flag 1 no folder is kept.
        if (repository == 0) {
            EXPECT_FALSE(result.keptFolder.isEmpty());
            EXPECT_TRUE(result.keptFolder.startsWith(root.path() + "/data/"));
        } else {
            EXPECT_TRUE(result.keptFolder.isEmpty());
        }
    }
    // Checked after both modes, so neither may have produced a message.
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join('\n').toStdString();
}

// The gathering stops at the file limit and the intake leaves some files out or fails them: each
// extracted file either has its row afterwards or is gone, and the result counts every one.
TEST_F(TransferExportTest, ZipImportLeavesNoFileWithoutItsRow)
{
    const QString archive = root.path() + "/many.zip";
    {
        ZipWriter writer;
        ASSERT_TRUE(writer.Create(archive, {}));
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d/e.txt", "d/f.txt", "README", "g.txt"}) {
            const QString source = root.path() + "/zipped/" + name;
            ASSERT_TRUE(WriteFile(source, QByteArray(name)));
            ASSERT_TRUE(writer.AddFile(QString::fromUtf8(name), source));
        }
        ASSERT_TRUE(writer.Close());
    }
    const struct
    {
        const char* name;
        int limit;
        int repository;
    } cases[] = {{"OverTheLimitDirect", 3, 0},
                 {"OverTheLimitRepository", 3, 1},
                 {"AllDirect", 0, 0},
                 {"AllRepository", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.clear();
        // A limit of 0 is the run without a limit: all seven entries are gathered.
        host.options.insert("Maximumfiles", c.limit);
        // Cleared before each case so the files counted below come only from this case's import.
        QDir(root.path() + "/data/Imports").removeRecursively();
        TempLibrary library(host, root.path() + "/lib", QStringLiteral("%1.twk").arg(c.name));
        library.context.repositoryFlag = c.repository;
        // g.txt cannot become a row.
        ASSERT_EQ(StoreTest::Execute(library.database,
                                     "CREATE TRIGGER refuse BEFORE INSERT ON Files WHEN NEW.Name = "
                                     "'g.txt' BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
                  0);
        RepositoryInfo info;
        info.context = &library.context;
        info.SetFolder(host.dataFolder(QStringLiteral("Repository/%1").arg(c.name)));
        ZipImportResult result;
        ImportZipIntoLibrary({}, info, archive, {}, &result);
        // Every one of the seven entries is counted exactly once, as added, skipped or failed.
        EXPECT_EQ(result.added + result.skippedFiles + result.failed, 7);
        if (c.limit == 0) {
            // Without a limit: a, b, c, d/e and d/f are added, README is skipped and g.txt fails,
            // so 5 + 1 + 1 = 7.
            EXPECT_EQ(result.added, 5);
            EXPECT_EQ(result.skippedFiles, 1); // README: no extension
            EXPECT_EQ(result.failed, 1);
            ASSERT_EQ(result.failures.size(), 1);
            EXPECT_TRUE(result.failures.first().contains("g.txt"));
        } else {
            // With a limit of 3 at most three are added and the other four or more are skipped,
            // and the host is told of the limit.
            EXPECT_LE(result.added, 3);
            EXPECT_GE(result.skippedFiles, 4);
            EXPECT_TRUE(host.messages.contains("无法添加超过 3 个文件"))
                << host.messages.join('|').toStdString();
        }
        // Nothing is left behind without its row.
        CTFiles lookup(&library.context);
        const QStringList left = Below(root.path() + "/data/Imports");
        int files = 0;
        for (const QString& path : left) {
            const QString full = root.path() + "/data/Imports/" + path;
            if (QFileInfo(full).isFile()) {
                ++files;
                EXPECT_GT(lookup.FindIDByPath(full), 0) << path.toStdString();
            }
        }
        // With flag 0 each added file remains under Imports with its row; with flag 1 none may
        // remain there.
        EXPECT_EQ(files, c.repository ? 0 : result.added);
    }
}

TEST_F(TransferExportTest, ZipImportReportsSkippedEntries)
{
    TempLibrary library(host, root.path());
    RepositoryInfo info;
    info.context = &library.context;
    const QString archive = root.path() + "/bad.zip";
    ASSERT_TRUE(WriteFile(archive, "not a zip at all"));
    // A file that is not a zip fails the import with exactly one message, and that message names
    // the archive.
    EXPECT_FALSE(ImportZipIntoLibrary({}, info, archive, {}));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.first().contains("bad.zip"));
}

// The folder import stays inside the chosen folder: links that lead out are named, not followed,
// and a file that a link inside the folder names too is added once.
TEST_F(TransferExportTest, FolderImportFollowsNoLinkOutOfTheFolder)
{
    const QString source = root.path() + "/chosen";
    const QString outside = root.path() + "/outside";
    ASSERT_TRUE(WriteFile(source + "/a.txt", "a"));
    ASSERT_TRUE(WriteFile(source + "/sub/b.txt", "b"));
    ASSERT_TRUE(WriteFile(outside + "/secret.txt", "s"));
    // out.txt links to a file outside the chosen folder, outdir to a folder outside it, and
    // sub/again.txt to a.txt inside it.
    ASSERT_TRUE(QFile::link(outside + "/secret.txt", source + "/out.txt"));
    ASSERT_TRUE(QFile::link(outside, source + "/outdir"));
    ASSERT_TRUE(QFile::link(source + "/a.txt", source + "/sub/again.txt"));
    QDir().mkpath(root.path() + "/lib");
    for (int repository : {0, 1}) {
        SCOPED_TRACE(repository);
        host.messages.clear();
        TempLibrary library(host, root.path() + "/lib", QStringLiteral("links%1.twk").arg(repository));
        library.context.repositoryFlag = repository;
        RepositoryInfo info;
        info.context = &library.context;
        info.SetFolder(host.dataFolder(QStringLiteral("Repository/links%1").arg(repository)));
        EXPECT_TRUE(ImportFolderIntoLibrary(info, source, true, AddFileOptions()));
        EXPECT_EQ(StoreTest::QueryInt(library.database, "select count(*) from Files"), 2);
        EXPECT_EQ(
            StoreTest::QueryInt(library.database, "select count(*) from Files where Name like '%secret%'"),
            0);
        const QString said = host.messages.join('\n');
        // Each outward link is named by its own path inside the chosen folder.
        EXPECT_TRUE(said.contains(source + "/out.txt") && said.contains(source + "/outdir"))
            << said.toStdString();
        // A link that stays inside the folder is not reported.
        EXPECT_FALSE(said.contains(QStringLiteral("again.txt"))) << said.toStdString();
    }
}

TEST_F(TransferExportTest, ZipImportMessagesNameTheArchivesEntries)
{
    const QString archive = root.path() + "/named.zip";
    ASSERT_TRUE(WriteFile(root.path() + "/parts/a.txt", "a"));
    ASSERT_TRUE(WriteFile(root.path() + "/parts/Makefile", "all:"));
    {
        ZipWriter writer;
        ASSERT_TRUE(writer.Create(archive, {}));
        ASSERT_TRUE(writer.AddFile("docs/a.txt", root.path() + "/parts/a.txt"));
        ASSERT_TRUE(writer.AddFile("docs/Makefile", root.path() + "/parts/Makefile"));
        ASSERT_TRUE(writer.Close());
    }
    for (int repository : {0, 1}) {
        host.messages.clear();
        TempLibrary library(host, root.path() + "/lib", QStringLiteral("named%1.twk").arg(repository));
        library.context.repositoryFlag = repository;
        RepositoryInfo info;
        info.context = &library.context;
        info.SetFolder(host.dataFolder("Repository/named"));
        ZipImportResult result;
        EXPECT_TRUE(ImportZipIntoLibrary(AddFileOptions(), info, archive, {}, &result));
        // The file left out for having no extension is named by its entry in the archive.
        ASSERT_EQ(host.messages.size(), 1) << host.messages.join('\n').toStdString();
        // The message names the archive and the entry's path inside it, not where it was extracted
        // to.
        EXPECT_TRUE(host.messages.first().contains("named.zip 中的 docs/Makefile"))
            << host.messages.first().toStdString();
        // Neither the temporary folder nor the host's data folder may appear in the message.
        EXPECT_FALSE(host.messages.first().contains(QDir::tempPath() + "/"));
        EXPECT_FALSE(host.messages.first().contains(host.dataFolder(QString())));
    }
}
