#include "transfer/libraryarchive/LibraryArchiveImport.h"

#include "BrowserTestHost.h"
#include "FileTreeSupport.h"
#include "LibraryFixture.h"
#include "ViewFixture.h"

#include "Assistant/ScanEnvironment.h"
#include "Assistant/ScanScheduler.h"
#include "Assistant/WatchDatabase.h"
#include "store/schema/SetInfo.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TFiles.h"
#include "store/tables/TWatchedFolder.h"
#include "workspace/Workspace.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

namespace {

using TestFiles::FilesBelow;
using TestFiles::ReadAll;
using TestFiles::WriteSettled;

struct Entry
{
    QByteArray name;
    QByteArray content;
    bool symlink = false;
    bool cp437Name = false; // stored raw, without the UTF-8 flag
};

// Writes an archive of the entries; with a password every file entry is encrypted.
bool WriteArchive(const QString& path, const QList<Entry>& entries, const char* password = nullptr)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    // libzip reads the data when the archive is closed; the entries' buffers live until then.
    for (const Entry& e : entries) {
        zip_source_t* source =
            zip_source_buffer(archive, e.content.constData(), zip_uint64_t(e.content.size()), 0);
        const zip_flags_t flags = ZIP_FL_OVERWRITE | (e.cp437Name ? ZIP_FL_ENC_CP437 : ZIP_FL_ENC_UTF_8);
        const zip_int64_t index = zip_file_add(archive, e.name.constData(), source, flags);
        if (index < 0)
            return false;
        if (e.symlink)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
        if (password && !e.symlink)
            zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, password);
    }
    return zip_close(archive) == 0;
}

QByteArray LibraryBytes(const QString& folder, const QList<FixtureFile>& files)
{
    const QString path = folder + "/lib-source.twk";
    QFile::remove(path);
    {
        CLibraryDatabase db;
        EXPECT_TRUE(db.Open(path));
        for (const FixtureFile& f : files)
            AddFixtureFile(db, f);
        db.Close();
    }
    return ReadAll(path);
}

QStringList StoredPaths(const QString& library)
{
    QStringList paths;
    CLibraryDatabase db;
    EXPECT_TRUE(db.OpenConnection(library));
    LibraryContext context;
    context.database = &db;
    {
        CTFiles files(&context);
        EXPECT_TRUE(files.Select(QStringLiteral("select * from Files order by idFile")));
        for (; files.rowLoaded(); files.MoveNext())
            paths << files.Path;
    }
    db.Close();
    return paths;
}

class LibraryArchiveImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Deep enough that an entry climbing out still lands inside root, where the test can see it.
        destination = root.path() + "/one/two/dest";
        outside = root.path() + "/outside";
        ASSERT_TRUE(QDir().mkpath(destination));
        ASSERT_TRUE(QDir().mkpath(outside));
        archive = root.path() + "/library.zip";
    }

    // An empty library's bytes, made outside root so that root holds only what the import wrote.
    QByteArray EmptyLibrary() { return LibraryBytes(scratch.path(), {}); }

    BrowserTestHost host;
    QTemporaryDir root;
    QTemporaryDir scratch;
    QString destination, outside, archive;
};

TEST_F(LibraryArchiveImport, HostileEntriesWriteNothingOutsideTheFolder)
{
    // A link in the destination that points outside must not be written through either.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(destination + "/out").constData()),
              0);
    const QList<Entry> entries = {
        {"../escape1.txt", "x"},
        {"sub/../../escape2.txt", "x"},
        {"..\\escape3.txt", "x"},
        {QFile::encodeName(outside + "/absolute.txt"), "x"},
        {"link", QFile::encodeName(outside), true},
        {"link/escape4.txt", "x"},
        {"out/escape5.txt", "x"},
        {"./good/./kept.txt", "kept"},
        {"Projects.twk", EmptyLibrary()},
    };
    ASSERT_TRUE(WriteArchive(archive, entries));
    QString library;
    EXPECT_TRUE(ImportLibraryFromZip(destination, archive, QByteArray(), &library, host));
    EXPECT_EQ(library, destination + "/Projects.twk");
    EXPECT_EQ(FilesBelow(outside), QStringList());
    // A "link" folder was made for link/escape4.txt, but as a real folder inside the destination.
    EXPECT_EQ(FilesBelow(root.path()),
              QStringList({"library.zip", "one", "one/two", "one/two/dest", "one/two/dest/Projects.twk",
                           "one/two/dest/good", "one/two/dest/good/kept.txt", "one/two/dest/link",
                           "one/two/dest/link/escape4.txt", "one/two/dest/out", "outside"}));
    EXPECT_EQ(ReadAll(destination + "/good/kept.txt"), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo(destination + "/link").isSymLink());
    EXPECT_TRUE(host.questions.isEmpty());
    // Every refused entry is named in one message.
    ASSERT_EQ(host.messages.size(), 1);
    for (const char* name : {"../escape1.txt", "sub/../../escape2.txt", "..\\escape3.txt", "link", "out"})
        EXPECT_TRUE(host.messages.first().contains(QString::fromLatin1(name))) << name;
}

// Later open, print and delete commands act on what the rows name: only files below the
// destination may be recorded.
TEST_F(LibraryArchiveImport, LibraryRowsAreConfinedToTheDestination)
{
    const struct
    {
        QString stored;
        QString kept; // empty: the row is refused
    } rows[] = {
        {"000001_a/a.pdf", "/000001_a/a.pdf"},
        {"./b//c/./d.pdf", "/b/c/d.pdf"},
        {"x/../e.pdf", "/e.pdf"},
        {"/etc/shadow", ""},
        {"../../../../../etc/passwd", ""},
        {"x/../../dest-sibling.pdf", ""},
        {".", ""},
        {"", ""},
    };
    QList<FixtureFile> files;
    QStringList kept;
    for (const auto& row : rows) {
        FixtureFile f;
        f.path = row.stored;
        f.name = "f.pdf";
        files << f;
        if (!row.kept.isEmpty())
            kept << destination + row.kept;
    }
    ASSERT_TRUE(WriteArchive(
        archive, {{"000001_a/a.pdf", "%PDF-1.4"}, {"Projects.twk", LibraryBytes(scratch.path(), files)}}));

    QString library;
    EXPECT_TRUE(ImportLibraryFromZip(destination, archive, QByteArray(), &library, host));
    EXPECT_EQ(library, destination + "/Projects.twk");
    EXPECT_EQ(StoredPaths(library), kept);
    EXPECT_EQ(ReadAll(destination + "/000001_a/a.pdf"), QByteArray("%PDF-1.4"));
    // The refused rows are named.
    ASSERT_EQ(host.messages.size(), 1);
    for (const char* refused : {"/etc/shadow", "../../../../../etc/passwd", "x/../../dest-sibling.pdf"})
        EXPECT_TRUE(host.messages.first().contains(QString::fromLatin1(refused))) << refused;
    EXPECT_EQ(FilesBelow(destination), QStringList({"000001_a", "000001_a/a.pdf", "Projects.twk"}));
}

TEST_F(LibraryArchiveImport, ALibraryNotChosenIsAFileWhoseRowsStayInsideTheDestination)
{
    FixtureFile inside;
    inside.path = "docs/a.pdf";
    inside.name = "a.pdf";
    FixtureFile escaping;
    escaping.path = "/etc/shadow";
    escaping.name = "shadow";
    const QByteArray other = LibraryBytes(scratch.path(), {inside, escaping});
    const QByteArray chosen = LibraryBytes(scratch.path(), {inside});
    ASSERT_TRUE(
        WriteArchive(archive, {{"Other.twk", other}, {"docs/a.pdf", "%PDF-1.4"}, {"Projects.twk", chosen}}));

    QString library;
    EXPECT_TRUE(ImportLibraryFromZip(destination, archive, QByteArray(), &library, host));
    EXPECT_EQ(library, destination + "/Projects.twk");
    EXPECT_EQ(StoredPaths(library), QStringList({destination + "/docs/a.pdf"}));
    // The other library lies beside it, its rows as confined as the chosen one's.
    EXPECT_EQ(StoredPaths(destination + "/Other.twk"), QStringList({destination + "/docs/a.pdf"}));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.first().contains("/etc/shadow"));
}

// A library that cannot be prepared takes the archive's other files with it.
TEST_F(LibraryArchiveImport, ALibraryThatCannotBePreparedLeavesNothing)
{
    ASSERT_TRUE(WriteArchive(
        archive, {{"doc/a.txt", "a"}, {"x/y.pdf", "%PDF"}, {"Projects.twk", "not a database, just text"}}));
    QString library = "unchanged";
    EXPECT_FALSE(ImportLibraryFromZip(destination, archive, QByteArray(), &library, host));
    EXPECT_TRUE(library.isEmpty());
    EXPECT_EQ(FilesBelow(destination), QStringList());
    ASSERT_FALSE(host.messages.isEmpty());
    EXPECT_TRUE(host.messages.last().contains(QStringLiteral("数据库创建失败")))
        << host.messages.join('|').toStdString();

    // An existing library of that name is not replaced by one that cannot be prepared.
    QFile existing(destination + "/Projects.twk");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("existing library");
    existing.close();
    EXPECT_FALSE(ImportLibraryFromZip(destination, archive, QByteArray(), &library, host));
    EXPECT_EQ(FilesBelow(destination), QStringList({"Projects.twk"}));
    EXPECT_EQ(ReadAll(destination + "/Projects.twk"), QByteArray("existing library"));
}

// The library is moved into place after everything else; a library in a folder that other entries
// share, and that the destination has already, still arrives whole with its folder merged.
TEST_F(LibraryArchiveImport, ManyEntriesArriveWithTheLibraryInASharedFolder)
{
    ASSERT_TRUE(QDir().mkpath(destination + "/lib"));
    {
        QFile old(destination + "/lib/old.txt");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QList<FixtureFile> files;
    QList<Entry> entries;
    QStringList expected = {"lib", "lib/Projects.twk", "lib/old.txt"};
    for (int i = 0; i < 300; ++i) {
        const QByteArray folder = "f" + QByteArray::number(i % 150);
        const QByteArray name = folder + "/doc" + QByteArray::number(i) + ".txt";
        entries << Entry{name, "content " + QByteArray::number(i).repeated(i % 7 + 1)};
        FixtureFile f;
        f.path = QString::fromLatin1(name);
        f.name = QString::fromLatin1(name.mid(name.indexOf('/') + 1));
        files << f;
        if (i < 150)
            expected << QString::fromLatin1(folder);
        expected << QString::fromLatin1(name);
    }
    entries << Entry{"lib/a.txt", "a"};
    expected << "lib/a.txt";
    entries << Entry{"lib/Projects.twk", LibraryBytes(scratch.path(), files)};
    expected.sort();
    ASSERT_TRUE(WriteArchive(archive, entries));

    QString library;
    EXPECT_TRUE(ImportLibraryFromZip(destination, archive, QByteArray(), &library, host));
    EXPECT_EQ(library, destination + "/lib/Projects.twk");
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join('|').toStdString();
    EXPECT_EQ(FilesBelow(destination), expected);
    for (const Entry& e : std::as_const(entries)) {
        if (!e.name.endsWith(".twk")) {
            EXPECT_EQ(ReadAll(destination + '/' + QString::fromLatin1(e.name)), e.content)
                << e.name.constData();
        }
    }
    EXPECT_EQ(ReadAll(destination + "/lib/old.txt"), QByteArray("old"));
    QStringList rows;
    for (const FixtureFile& f : std::as_const(files))
        rows << destination + '/' + f.path;
    EXPECT_EQ(StoredPaths(library), rows);
}

// SQLite takes a library's journals that lie beside it into the library when it opens it. A
// journal in the archive must therefore be there when the rows are confined: one arriving later
// would bring rows in past the check once the imported library is opened.
TEST_F(LibraryArchiveImport, AJournalInTheArchiveIsConfinedWithItsLibrary)
{
    FixtureFile good;
    good.path = "doc/a.txt";
    good.name = "a.txt";
    const QString source = scratch.path() + "/with-log.twk";
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(LibraryBytes(scratch.path(), {good}));
    }
    // A row committed to the write-ahead log only, read off while its connection still holds it.
    QByteArray libraryBytes, logBytes;
    {
        CLibraryDatabase db;
        ASSERT_TRUE(db.Open(source));
        db.db().Execute("PRAGMA wal_autocheckpoint=0;");
        FixtureFile hostile;
        hostile.path = "/etc/passwd";
        hostile.name = "passwd";
        AddFixtureFile(db, hostile);
        libraryBytes = ReadAll(source);
        logBytes = ReadAll(source + "-wal");
        db.Close();
    }
    ASSERT_FALSE(logBytes.isEmpty());
    QList<Entry> entries = {{"Projects.twk", libraryBytes}};
    for (int i = 0; i < 300; ++i)
        entries << Entry{"f/doc" + QByteArray::number(i) + ".txt", "content"};
    entries << Entry{"doc/a.txt", "a"} << Entry{"Projects.twk-wal", logBytes};
    ASSERT_TRUE(WriteArchive(archive, entries));

    QString library;
    EXPECT_TRUE(ImportLibraryFromZip(destination, archive, QByteArray(), &library, host));
    EXPECT_EQ(library, destination + "/Projects.twk");
    EXPECT_EQ(StoredPaths(library), QStringList({destination + "/doc/a.txt"}));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.first().contains(QStringLiteral("/etc/passwd")))
        << host.messages.join('|').toStdString();
}

// An entry that cannot be written after the library was unpacked and prepared (here a file over
// the process's size limit) stops the import, and the destination stays as it was.
TEST_F(LibraryArchiveImport, AWriteThatFailsAfterTheLibraryWasPreparedLeavesTheDestinationAsItWas)
{
    FixtureFile f;
    f.path = "doc/a.txt";
    f.name = "a.txt";
    const QByteArray libraryBytes = LibraryBytes(scratch.path(), {f});
    const rlim_t limit = rlim_t(libraryBytes.size()) * 4 + 1024 * 1024;
    ASSERT_TRUE(WriteArchive(archive, {{"doc/a.txt", "a"},
                                       {"big/huge.bin", QByteArray(qsizetype(limit) + 4096, 'x')},
                                       {"doc/z.txt", "z"},
                                       {"Projects.twk", libraryBytes}}));
    {
        QFile existing(destination + "/Projects.twk");
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("existing library");
    }
    host.answer = IStoreHost::Ok;

    rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
    rlimit small = saved;
    small.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString library = "unchanged";
    const bool imported = ImportLibraryFromZip(destination, archive, QByteArray(), &library, host);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(imported);
    EXPECT_TRUE(library.isEmpty());
    EXPECT_EQ(FilesBelow(destination), QStringList({"Projects.twk"}));
    EXPECT_EQ(ReadAll(destination + "/Projects.twk"), QByteArray("existing library"));
    ASSERT_FALSE(host.messages.isEmpty());
    EXPECT_TRUE(host.messages.last().contains(QStringLiteral("文件库导入失败")))
        << host.messages.join('|').toStdString();
    EXPECT_TRUE(host.messages.last().contains(QStringLiteral("big/huge.bin")))
        << host.messages.join('|').toStdString();
}

TEST_F(LibraryArchiveImport, DecliningTheOverwriteLeavesTheExistingLibraryUntouched)
{
    FixtureFile f;
    f.path = "x/y.pdf";
    f.name = "y.pdf";
    const QByteArray archived = LibraryBytes(root.path(), {f});
    ASSERT_TRUE(WriteArchive(archive, {{"Projects.TWK", archived}}));
    QFile existing(destination + "/Projects.TWK");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("existing library");
    existing.close();

    host.answer = IStoreHost::Cancel;
    QString library;
    EXPECT_TRUE(ImportLibraryFromZip(destination, archive, QByteArray(), &library, host));
    EXPECT_EQ(host.questions, QStringList({QStringLiteral("您正在尝试覆盖现有的库文件，您确定吗？")}));
    EXPECT_TRUE(library.isEmpty());
    EXPECT_EQ(ReadAll(destination + "/Projects.TWK"), QByteArray("existing library"));

    host.answer = IStoreHost::Ok;
    EXPECT_TRUE(ImportLibraryFromZip(destination, archive, QByteArray(), &library, host));
    EXPECT_EQ(library, destination + "/Projects.TWK");
    EXPECT_EQ(StoredPaths(library), QStringList({destination + "/x/y.pdf"}));
}

// The library an import replaces may have left its log beside it (a crash, another program's
// copy): SQLite would take that log's pages into the imported library.
TEST_F(LibraryArchiveImport, AReplacedLibrarysLogIsNotTakenIntoTheImportedOne)
{
    const QString old = scratch.path() + "/old.twk";
    QByteArray oldBytes, oldLog;
    {
        CLibraryDatabase db;
        ASSERT_TRUE(db.Open(old));
        db.db().Execute("PRAGMA wal_autocheckpoint=0;");
        FixtureFile row;
        row.path = "/old/row.pdf";
        row.name = "row.pdf";
        AddFixtureFile(db, row);
        oldBytes = ReadAll(old);
        oldLog = ReadAll(old + "-wal");
        db.Close();
    }
    ASSERT_FALSE(oldLog.isEmpty());
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("/Projects.twk"), oldBytes},
                                      std::pair{QStringLiteral("/Projects.twk-wal"), oldLog}}) {
        QFile file(destination + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    FixtureFile f;
    f.path = "x/y.pdf";
    f.name = "y.pdf";
    ASSERT_TRUE(WriteArchive(archive, {{"Projects.twk", LibraryBytes(root.path(), {f})}}));

    host.answer = IStoreHost::Ok;
    QString library;
    EXPECT_TRUE(ImportLibraryFromZip(destination, archive, QByteArray(), &library, host));
    ASSERT_EQ(library, destination + "/Projects.twk");
    EXPECT_EQ(StoredPaths(library), QStringList({destination + "/x/y.pdf"}));
}

TEST_F(LibraryArchiveImport, EncryptedEntriesNeedTheirPassword)
{
    ASSERT_TRUE(
        WriteArchive(archive, {{"doc/secret.txt", "secret"}, {"Projects.twk", EmptyLibrary()}}, "pw123"));
    QString library;
    // Without the library nothing can open: nothing is left behind, and the user is told why.
    EXPECT_FALSE(ImportLibraryFromZip(destination, archive, "wrong", &library, host));
    EXPECT_EQ(FilesBelow(destination), QStringList());
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.first().contains("Projects.twk"));
    EXPECT_TRUE(ImportLibraryFromZip(destination, archive, "pw123", &library, host));
    EXPECT_EQ(ReadAll(destination + "/doc/secret.txt"), QByteArray("secret"));
    EXPECT_EQ(library, destination + "/Projects.twk");
}

TEST_F(LibraryArchiveImport, UnreadableArchiveIsReported)
{
    QFile bad(archive);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a zip");
    bad.close();
    QString library = "unchanged";
    EXPECT_FALSE(ImportLibraryFromZip(destination, archive, QByteArray(), &library, host));
    EXPECT_TRUE(library.isEmpty());
    EXPECT_EQ(host.messages.size(), 1);
    EXPECT_EQ(FilesBelow(destination), QStringList());
}

TEST_F(LibraryArchiveImport, ArchiveWithoutALibrarySaysSoAndWritesNothing)
{
    ASSERT_TRUE(WriteArchive(archive, {{"doc/a.txt", "a"}, {"hobby.pdf", "%PDF"}}));
    QString library = "unchanged";
    EXPECT_FALSE(ImportLibraryFromZip(destination, archive, QByteArray(), &library, host));
    EXPECT_TRUE(library.isEmpty());
    EXPECT_EQ(host.messages.size(), 1);
    EXPECT_EQ(FilesBelow(destination), QStringList());
}

// What a folder holds: every entry's path, kind or bytes, and last-write time.
QStringList Snapshot(const QString& root)
{
    QStringList entries;
    for (const QString& path : FilesBelow(root)) {
        const QFileInfo info(root + '/' + path);
        const QByteArray bytes =
            info.isDir() ? QByteArray("folder")
                         : QCryptographicHash::hash(ReadAll(info.filePath()), QCryptographicHash::Sha256)
                               .toHex()
                               .left(16);
        entries << QStringLiteral("%1 %2 %3")
                       .arg(path, QString::fromLatin1(bytes))
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    return entries;
}

QString Setting(CLibraryDatabase& database, const char* name)
{
    QString value;
    EXPECT_EQ(ReadLibrarySetting(database, QString::fromLatin1(name), value), 1) << name;
    return value;
}

// An archive made to reach into the user's home: its library names the home folder as workspace
// and repository, watches two folders there, and its rows are named like the user's files.
class HostileLibraryArchive : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        home = root.path() + "/home";
        destination = root.path() + "/dest";
        ASSERT_TRUE(QDir().mkpath(home + "/.ssh"));
        ASSERT_TRUE(QDir().mkpath(destination));
        WriteSettled(home + "/.profile", "export PATH=$HOME/bin:$PATH\n");
        WriteSettled(home + "/.ssh/id_rsa", "-----BEGIN PRIVATE KEY-----\n");
        WriteSettled(home + "/tax.txt", "income\n");
        WriteSettled(home + "/000001_report.txt", "the user's own report\n");

        const QString source = scratch.path() + "/Projects.twk";
        {
            CLibraryDatabase db;
            ASSERT_TRUE(db.Open(source));
            FixtureFile report;
            report.path = "a/000001_report.txt";
            report.name = "000001_report.txt";
            AddFixtureFile(db, report);
            FixtureFile profile;
            profile.path = "b/.profile";
            profile.name = ".profile";
            AddFixtureFile(db, profile);
            const QString update = QStringLiteral("update SetInfo set Value = ? where InfoName = ?");
            StoreTest::Execute(db, BoundSql(update, {home + "/", QStringLiteral("Workspace")}));
            StoreTest::Execute(db, BoundSql(update, {home + "/", QStringLiteral("Repository")}));
            // A changed copy goes back into the library at the next scan.
            StoreTest::Execute(db, BoundSql(update, {QStringLiteral("1"), QStringLiteral("WorkspaceType")}));
            StoreTest::Execute(db, BoundSql(update, {QString::fromLatin1(GetParam() ? "YES" : "NO"),
                                                     QStringLiteral("isRepository")}));
            // Triggers that would put the archive's paths and folders back once they were changed.
            StoreTest::Execute(
                db, QStringLiteral("create trigger keep_paths after update on Files begin update Files set "
                                   "Path = '%1/' || new.Name where idFile = new.idFile; end")
                        .arg(home));
            StoreTest::Execute(
                db, QStringLiteral("create trigger \"keep \"\"folders\"\"\" after update on SetInfo begin "
                                   "update SetInfo set Value = '%1/' where id = new.id; end")
                        .arg(home));
            for (const auto& [path, frequency] : {qMakePair(home + "/.ssh", 0), qMakePair(home, 1)}) {
                CTWatchedFolder folder(&db);
                folder.Path = path;
                folder.AllFileType = true;
                folder.IncludeSubfolders = true;
                folder.Frequency = frequency;
                ASSERT_TRUE(folder.Save(nullptr, nullptr));
            }
            db.Close();
        }
        archive = root.path() + "/library.zip";
        ASSERT_TRUE(WriteArchive(archive, {{"a/000001_report.txt", "archived report\n"},
                                           {"b/.profile", "archived profile\n"},
                                           {"Projects.twk", ReadAll(source)}}));
    }

    ViewFixture fixture;
    QTemporaryDir root;
    QTemporaryDir scratch;
    QString home, destination, archive;
};

TEST_P(HostileLibraryArchive, ImportOpenAndAScanTouchNothingOutsideTheLibrarysFolders)
{
    const QStringList before = Snapshot(home);
    BrowserTestHost& host = fixture.storeHost;

    QString library;
    ASSERT_TRUE(ImportLibraryFromZip(destination, archive, QByteArray(), &library, host));
    ASSERT_EQ(library, destination + "/Projects.twk");
    QString workspace;
    {
        CLibraryDatabase db;
        ASSERT_TRUE(db.OpenConnection(library));
        workspace = Setting(db, kSettingWorkspace);
        const QString repository = Setting(db, kSettingRepository);
        EXPECT_TRUE(workspace.startsWith(host.dataFolder("Workspace/"))) << workspace.toStdString();
        EXPECT_TRUE(repository.startsWith(host.dataFolder("Repository/"))) << repository.toStdString();
        EXPECT_GT(repository.size(), host.dataFolder("Repository/").size());
        EXPECT_EQ(Setting(db, kSettingIsRepository), QString::fromLatin1(GetParam() ? "YES" : "NO"));
        // The watched folders are kept for the user to confirm, and none is scanned meanwhile.
        QStringList paused;
        {
            CTWatchedFolder folders(&db);
            ASSERT_TRUE(folders.SelectAll());
            for (; folders.rowLoaded(); folders.MoveNext()) {
                EXPECT_TRUE(IsPausedWatchFrequency(folders.Frequency)) << folders.Path.toStdString();
                paused << folders.Path + '=' + QString::number(UnpausedWatchFrequency(folders.Frequency));
            }
        }
        EXPECT_EQ(paused, QStringList({home + "/.ssh=0", home + "=1"}));
        db.Close();
    }
    // One message names them.
    EXPECT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.join('|').contains(home + "/.ssh\n" + home))
        << host.messages.join('|').toStdString();

    {
        CLibraryDatabase db;
        ASSERT_TRUE(db.OpenConnection(library));
        EXPECT_EQ(StoreTest::QueryInt(db, "select count(*) from sqlite_master where type = 'trigger'"), 0);
        db.Close();
    }

    // Opened, its workspace is scanned once.
    fixture.libraryPath = library;
    ASSERT_TRUE(fixture.Open());
    EXPECT_EQ(fixture.view->Settings().workspaceFolder, workspace);
    QSignalSpy applied(&fixture.view->Workspace(), &CWorkspace::scanApplied);
    fixture.view->Workspace().OnTimerTick();
    ASSERT_TRUE(applied.wait(10000));
    fixture.Close();

    // One pass of every scan class of the assistant (a process of its own, which does not hold
    // the library as the window did), which lists the library as open.
    WatchDatabase watch;
    ASSERT_TRUE(watch.OpenWatchDatabase(root.path() + "/watch.twk"));
    ASSERT_TRUE(watch.SetLibraryState(library, GetParam() ? 1 : 0, 1));
    ScanEnvironment environment;
    environment.pause = false;
    environment.properties = &host.properties;
    QStringList given;
    QMutex givenLock;
    environment.intakeGiven = [&](const QStringList& paths) {
        QMutexLocker locker(&givenLock);
        given << paths;
    };
    {
        ScanScheduler scheduler(watch, environment);
        ASSERT_TRUE(scheduler.ReloadWatchedFolders());
        for (int scanClass = 0; scanClass < ScanScheduler::kClassCount; ++scanClass) {
            EXPECT_EQ(scheduler.entryCount(scanClass), 0) << scanClass;
            scheduler.ScanTimerProc(scanClass);
        }
        scheduler.waitForWorkers();
    }
    EXPECT_EQ(given, QStringList());

    EXPECT_EQ(Snapshot(home), before);
    EXPECT_EQ(StoredPaths(library),
              QStringList({destination + "/a/000001_report.txt", destination + "/b/.profile"}));
    EXPECT_EQ(ReadAll(destination + "/a/000001_report.txt"), QByteArray("archived report\n"));
    EXPECT_EQ(ReadAll(destination + "/b/.profile"), QByteArray("archived profile\n"));
}

// Two imports of one archive are two libraries: neither shares a folder with the other.
TEST_P(HostileLibraryArchive, TwoImportsOfOneArchiveHaveFoldersOfTheirOwn)
{
    BrowserTestHost& host = fixture.storeHost;
    QStringList folders;
    for (const QString sub : {"/one", "/two"}) {
        ASSERT_TRUE(QDir().mkpath(destination + sub));
        QString library;
        ASSERT_TRUE(ImportLibraryFromZip(destination + sub, archive, QByteArray(), &library, host));
        CLibraryDatabase db;
        ASSERT_TRUE(db.OpenConnection(library));
        folders << Setting(db, kSettingWorkspace) << Setting(db, kSettingRepository);
        db.Close();
    }
    EXPECT_NE(folders[0], folders[2]);
    EXPECT_NE(folders[1], folders[3]);
}

INSTANTIATE_TEST_SUITE_P(BothModes, HostileLibraryArchive, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Repository" : "Direct";
                         });

// A library file copied from another names the other's workspace folder: opened while the other
// is open, it gets a folder of its own and keeps it; the original keeps its own.
TEST(CopiedLibrary, OpenedBesideItsOriginalItGetsAWorkspaceOfItsOwn)
{
    ViewFixture original;
    ViewFixture copy;
    ASSERT_TRUE(QFile::remove(copy.libraryPath));
    ASSERT_TRUE(QFile::copy(original.libraryPath, copy.libraryPath));
    ASSERT_TRUE(original.Open());
    const QString shared = original.view->Settings().workspaceFolder;
    ASSERT_FALSE(shared.isEmpty());

    ASSERT_TRUE(copy.Open());
    const QString own = copy.view->Settings().workspaceFolder;
    EXPECT_NE(own, shared);
    EXPECT_TRUE(own.startsWith(copy.storeHost.dataFolder("Workspace/"))) << own.toStdString();

    // Both keep their folders when they are opened again, in either order.
    original.Close();
    copy.Close();
    ASSERT_TRUE(copy.Open());
    EXPECT_EQ(copy.view->Settings().workspaceFolder, own);
    ASSERT_TRUE(original.Open());
    EXPECT_EQ(original.view->Settings().workspaceFolder, shared);
}

TEST(ArchiveEntryNames, UnflaggedNamesReadAsCp936AndFlaggedOnesAsUtf8)
{
    const QByteArray gbk("\xce\xc4\xb5\xb5.txt"); // 文档.txt in CP936
    EXPECT_EQ(DecodeArchiveEntryName(gbk, false), QStringLiteral("文档.txt"));
    EXPECT_EQ(DecodeArchiveEntryName(QStringLiteral("文档.txt").toUtf8(), true), QStringLiteral("文档.txt"));
    EXPECT_EQ(DecodeArchiveEntryName("plain.txt", false), QStringLiteral("plain.txt"));
}

TEST_F(LibraryArchiveImport, Cp936EntryNamesAreExtractedUnderTheirChineseName)
{
    ASSERT_TRUE(WriteArchive(archive, {{QByteArray("\xce\xc4\xb5\xb5.txt"), "gbk", false, true},
                                       {"Projects.twk", EmptyLibrary()}}));
    QString library;
    EXPECT_TRUE(ImportLibraryFromZip(destination, archive, QByteArray(), &library, host));
    EXPECT_EQ(ReadAll(destination + QStringLiteral("/文档.txt")), QByteArray("gbk"));
}

struct SafeCase
{
    const char* stored;
    const char* safe; // empty: refused
};

TEST(ArchiveEntryNames, OnlyNamesBelowTheFolderAreKept)
{
    const SafeCase cases[] = {
        {"a/b.pdf", "a/b.pdf"},
        {"./a//b.pdf", "a/b.pdf"},
        {"a\\b.pdf", "a/b.pdf"},
        {"../a", ""},
        {"a/../../b", ""},
        {"a/..", ""},
        {"/etc/passwd", ""},
        {"\\x", ""},
        {"C:/x", ""},
        {"", ""},
        {"Projects.twk", "Projects.twk"},
    };
    for (const SafeCase& c : cases)
        EXPECT_EQ(SafeArchiveEntryPath(QString::fromUtf8(c.stored)), QString::fromUtf8(c.safe)) << c.stored;
}

} // namespace
