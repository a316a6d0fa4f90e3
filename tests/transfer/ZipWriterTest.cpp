#include "OrganiseTestSupport.h"

#include "StoreTestSql.h"

#include "transfer/ZipExtractor.h"
#include "transfer/ZipWriter.h"

#include "store/schema/LibraryDatabase.h"

#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace OrganiseTest;

namespace {

// Python's zipfile reads every entry (with the password when one is given) and prints
// "name=size:crc" lines; a null array when it failed.
QByteArray PythonListing(const QString& archive, const QByteArray& password)
{
    const QString python = QStandardPaths::findExecutable("python3");
    QProcess process;
    process.start(python, {"-c",
                           "import sys, zipfile, zlib\n"
                           "z = zipfile.ZipFile(sys.argv[1])\n"
                           "pwd = sys.argv[2].encode() or None\n"
                           "for i in z.infolist():\n"
                           "    data = z.read(i, pwd=pwd)\n"
                           "    print('%s=%d:%08x' % (i.filename, len(data), zlib.crc32(data)))\n",
                           archive, QString::fromUtf8(password)});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

class ZipWriterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    QString source(const QString& name, const QByteArray& content)
    {
        const QString path = root.path() + "/src/" + name;
        EXPECT_TRUE(WriteFile(path, content));
        return path;
    }

    QTemporaryDir root;
};

} // namespace

// Empty, multi-block, incompressible and non-ASCII entries come back whole through the program's
// own reader, unzip and Python, with and without a password; a wrong password reads no data.
TEST_F(ZipWriterTest, EntriesComeBackWholeThroughEveryReader)
{
    QByteArray random(3 * 1024 * 1024 + 17, '\0');
    QRandomGenerator generator(7);
    for (char& c : random)
        c = char(generator.bounded(256));
    const QList<QPair<QString, QByteArray>> files = {
        {"empty.txt", {}},
        {"文件夹/文档.txt", "中文内容"},
        {"big/text.txt", QByteArray("line of text\n").repeated(200000)},
        {"big/random.bin", random},
        {"win\\name.txt", "backslash"},
    };
    const bool tools = !QStandardPaths::findExecutable("python3").isEmpty() &&
                       !QStandardPaths::findExecutable("unzip").isEmpty();
    for (const QByteArray& password : {QByteArray(), QByteArray("pa55 wörd")}) {
        SCOPED_TRACE(password.toStdString());
        const QString archive = root.path() + "/out" + QString::number(password.size()) + ".zip";
        ZipWriter writer;
        ASSERT_TRUE(writer.Create(archive, password));
        for (const auto& [name, content] : files)
            ASSERT_TRUE(writer.AddFile(name, source(QString(name).replace('\\', '_'), content)));
        EXPECT_FALSE(QFileInfo::exists(archive)); // nothing before Close
        ASSERT_TRUE(writer.Close()) << writer.errorText().toStdString();
        EXPECT_FALSE(writer.isOpen());

        const QString folder = MakePrivateFolder(root.path() + "/x", "e-");
        const ZipExtraction extraction = ExtractZip(archive, password, folder);
        EXPECT_TRUE(extraction.complete());
        for (const auto& [name, content] : files)
            EXPECT_EQ(ReadFile(folder + '/' + QString(name).replace('\\', '/')), content)
                << name.toStdString();

        if (tools) {
            QByteArray expected;
            for (const auto& [name, content] : files) {
                expected +=
                    QString(name).replace('\\', '/').toUtf8() + '=' + QByteArray::number(content.size()) +
                    ':' +
                    QByteArray::number(quint32(crc32(0, reinterpret_cast<const Bytef*>(content.constData()),
                                                     uInt(content.size()))),
                                       16)
                        .rightJustified(8, '0') +
                    '\n';
            }
            EXPECT_EQ(PythonListing(archive, password), expected);
            QStringList test = {"-tqq"};
            if (!password.isEmpty())
                test << "-P" << QString::fromUtf8(password);
            EXPECT_EQ(QProcess::execute("unzip", test << archive), 0);
            if (!password.isEmpty()) {
                EXPECT_TRUE(PythonListing(archive, "wrong").isNull());
                const ZipExtraction wrong =
                    ExtractZip(archive, "wrong", MakePrivateFolder(root.path() + "/x", "w-"));
                // An empty entry has no data by which to tell a wrong password: when the one check
                // byte of the traditional encryption happens to match (1 in 256), it comes out
                // empty, as it is. Any other entry fails on its data.
                for (const QString& file : wrong.files)
                    EXPECT_EQ(QFileInfo(file).size(), 0) << file.toStdString();
                EXPECT_LE(wrong.files.size(), 1);
            }
        }
    }
}

// More than 65,535 entries need the zip64 end records; every reader still sees them all.
TEST_F(ZipWriterTest, ManyEntriesGetTheZip64Directory)
{
    const QString file = source("one.txt", "same content");
    const QString archive = root.path() + "/many.zip";
    constexpr int kCount = 70000;
    ZipWriter writer;
    ASSERT_TRUE(writer.Create(archive, {}));
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(writer.AddFile(QStringLiteral("d%1/%2.txt").arg(i % 10).arg(i), file));
    ASSERT_TRUE(writer.Close()) << writer.errorText().toStdString();
    QList<ZipEntryInfo> entries;
    ASSERT_TRUE(ReadZipEntries(archive, entries));
    ASSERT_EQ(entries.size(), kCount);
    EXPECT_EQ(entries.last().name, QStringLiteral("d9/69999.txt"));
    EXPECT_EQ(entries.last().size, 12u);
    if (!QStandardPaths::findExecutable("python3").isEmpty()) {
        EXPECT_EQ(PythonListing(archive, {}).count('\n'), kCount);
    }
}

// A cancel, a discard or a source that went missing before Close leaves the old archive as it was
// and nothing beside it.
TEST_F(ZipWriterTest, AFailedOrCancelledCloseLeavesTheOldArchiveAlone)
{
    const QString archive = root.path() + "/out/old.zip";
    ASSERT_TRUE(WriteFile(archive, "old archive"));
    const QString kept = source("a.txt", "a");
    const QString gone = source("b.txt", "b");
    const struct
    {
        const char* name;
        bool removeSource;
        bool cancel;
        bool discard;
    } cases[] = {{"MissingSource", true, false, false},
                 {"Cancelled", false, true, false},
                 {"Discarded", false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!QFileInfo::exists(gone)) {
            ASSERT_TRUE(WriteFile(gone, "b"));
        }
        ZipWriter writer;
        ASSERT_TRUE(writer.Create(archive, "pw"));
        ASSERT_TRUE(writer.AddFile("a.txt", kept));
        ASSERT_TRUE(writer.AddFile("b.txt", gone));
        if (c.removeSource) {
            ASSERT_TRUE(QFile::remove(gone));
        }
        if (c.discard) {
            writer.Discard();
            EXPECT_FALSE(writer.Close());
        } else {
            EXPECT_FALSE(writer.Close([&](double) { return !c.cancel; }));
            EXPECT_FALSE(writer.errorText().isEmpty());
        }
        EXPECT_EQ(ReadFile(archive), QByteArray("old archive"));
        EXPECT_EQ(Below(root.path() + "/out"), QStringList({"old.zip"}));
    }
    // A missing source is refused when added, and a folder is no place for an archive.
    ZipWriter writer;
    ASSERT_TRUE(writer.Create(archive, {}));
    EXPECT_FALSE(writer.AddFile("x.txt", root.path() + "/none.txt"));
    EXPECT_FALSE(ZipWriter().Create(root.path() + "/out", {}));
    EXPECT_FALSE(ZipWriter().Create(root.path() + "/no/such/folder/x.zip", {}));
}

// A new archive gets the mode of a plain new file; a replaced one keeps its own.
TEST_F(ZipWriterTest, ArchivesGetTheModeOfAPlainFileOrKeepTheirs)
{
    const QString file = source("a.txt", "a");
    const mode_t mask = ::umask(022);
    const QString fresh = root.path() + "/fresh.zip";
    const QString replaced = root.path() + "/replaced.zip";
    ASSERT_TRUE(WriteFile(replaced, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(replaced).constData(), 0600), 0);
    for (const QString& path : {fresh, replaced}) {
        ZipWriter writer;
        ASSERT_TRUE(writer.Create(path, {}));
        ASSERT_TRUE(writer.AddFile("a.txt", file));
        ASSERT_TRUE(writer.Close());
    }
    ::umask(mask);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(::stat(QFile::encodeName(replaced).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(Below(root.path()).filter(".zip").size(), 2);
}

namespace {

// An entry as stored: its flags and its data exactly as they lie in the archive.
struct StoredEntry
{
    QByteArray name;
    quint16 flags = 0;
    quint32 crc = 0;
    quint64 size = 0;
    QByteArray data;
};

quint32 Le(const QByteArray& bytes, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// The entries through the central directory of an archive of fewer than 65,535 small entries.
QList<StoredEntry> StoredEntries(const QString& archive)
{
    const QByteArray bytes = ReadFile(archive);
    QList<StoredEntry> entries;
    const qsizetype end = bytes.size() - 22;
    if (end < 0 || Le(bytes, end, 4) != 0x06054b50)
        return entries;
    qsizetype at = Le(bytes, end + 16, 4);
    for (quint32 i = 0, count = Le(bytes, end + 10, 2); i < count; ++i) {
        StoredEntry entry;
        entry.flags = quint16(Le(bytes, at + 8, 2));
        entry.crc = Le(bytes, at + 16, 4);
        const quint32 compressed = Le(bytes, at + 20, 4);
        entry.size = Le(bytes, at + 24, 4);
        const quint32 nameSize = Le(bytes, at + 28, 2);
        entry.name = bytes.mid(at + 46, nameSize);
        const qsizetype local = Le(bytes, at + 42, 4);
        const qsizetype data = local + 30 + Le(bytes, local + 26, 2) + Le(bytes, local + 28, 2);
        entry.data = bytes.mid(data, compressed);
        entries << entry;
        at += 46 + nameSize + Le(bytes, at + 30, 2) + Le(bytes, at + 32, 2);
    }
    return entries;
}

// What one raw deflate at the default level makes of the content.
QByteArray Deflated(const QByteArray& content)
{
    z_stream stream = {};
    EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
              Z_OK);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(content.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData()));
    stream.avail_in = uInt(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(out.size() - stream.avail_out);
    deflateEnd(&stream);
    return out;
}

quint32 Crc(const QByteArray& content)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size())));
}

// Many files of mixed kinds: empty, small texts, incompressible bytes, files at and just past the
// size read whole, and one streamed in several blocks.
QList<QPair<QString, QByteArray>> MixedFiles(int count)
{
    QRandomGenerator generator(11);
    QList<QPair<QString, QByteArray>> files;
    for (int i = 0; i < count; ++i) {
        QByteArray content;
        switch (i % 5) {
        case 0:
            content = QByteArray("line ") + QByteArray::number(i) + '\n';
            content = content.repeated(1 + (i * 7919) % 3000);
            break;
        case 1:
            content.resize(1 + (i * 131) % 9000);
            for (char& c : content)
                c = char(generator.bounded(256));
            break;
        case 2:
            content = i % 3 ? QByteArray("x") : QByteArray();
            break;
        default:
            content = QByteArray("文本 ") + QByteArray::number(i * i) + ' ';
            content = content.repeated(1 + i % 700);
        }
        files << qMakePair(QStringLiteral("d%1/f%2.txt").arg(i % 10).arg(i), content);
    }
    files << qMakePair(QStringLiteral("edge/block.txt"), QByteArray("b").repeated(1 << 20));
    files << qMakePair(QStringLiteral("edge/past.txt"), QByteArray("p").repeated((1 << 20) + 1));
    files << qMakePair(QStringLiteral("edge/long.txt"), QByteArray("long line of text\n").repeated(200000));
    // Small ones after the streamed ones, so the two kinds interleave.
    files << qMakePair(QStringLiteral("edge/after.txt"), QByteArray("after"));
    return files;
}

} // namespace

// However many threads compress, the archive is the same, byte for byte, and each entry's data is
// what one deflate of the file gives.
TEST_F(ZipWriterTest, ThreadsCompressEntriesExactlyAsOneDeflate)
{
    const QList<QPair<QString, QByteArray>> files = MixedFiles(400);
    QStringList sources;
    for (const auto& [name, content] : files)
        sources << source(name, content);
    QByteArray single;
    for (const int threads : {1, 2, 4, 0}) {
        SCOPED_TRACE(threads);
        const QString archive = root.path() + "/threads" + QString::number(threads) + ".zip";
        ZipWriter writer;
        writer.setCompressionThreads(threads);
        ASSERT_TRUE(writer.Create(archive, {}));
        for (qsizetype i = 0; i < files.size(); ++i)
            ASSERT_TRUE(writer.AddFile(files.at(i).first, sources.at(i)));
        ASSERT_TRUE(writer.Close()) << writer.errorText().toStdString();
        const QByteArray bytes = ReadFile(archive);
        if (threads == 1) {
            single = bytes;
            const QList<StoredEntry> entries = StoredEntries(archive);
            ASSERT_EQ(entries.size(), files.size());
            for (qsizetype i = 0; i < files.size(); ++i) {
                const QByteArray& content = files.at(i).second;
                EXPECT_EQ(entries.at(i).name, files.at(i).first.toUtf8());
                EXPECT_EQ(entries.at(i).size, quint64(content.size()));
                EXPECT_EQ(entries.at(i).crc, Crc(content));
                EXPECT_TRUE(entries.at(i).data == Deflated(content)) << files.at(i).first.toStdString();
            }
        } else {
            EXPECT_TRUE(bytes == single);
        }
    }
}

// Encrypted entries made on the threads open with the password, each with a salt of its own.
TEST_F(ZipWriterTest, EncryptedEntriesFromThreadsOpenWithThePassword)
{
    const QList<QPair<QString, QByteArray>> files = MixedFiles(150);
    const QByteArray password = "密码 pw";
    const QString archive = root.path() + "/encrypted.zip";
    ZipWriter writer;
    writer.setCompressionThreads(4);
    ASSERT_TRUE(writer.Create(archive, password));
    for (const auto& [name, content] : files)
        ASSERT_TRUE(writer.AddFile(name, source(name, content)));
    // The same file twice: the same plain data, two different ciphertexts.
    ASSERT_TRUE(writer.AddFile("twice/1.txt", source("d0/f0.txt", files.first().second)));
    ASSERT_TRUE(writer.AddFile("twice/2.txt", source("d0/f0.txt", files.first().second)));
    ASSERT_TRUE(writer.Close()) << writer.errorText().toStdString();

    const QList<StoredEntry> entries = StoredEntries(archive);
    ASSERT_EQ(entries.size(), files.size() + 2);
    for (qsizetype i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(entries.at(i).flags & 1);
        EXPECT_EQ(entries.at(i).data.size(), 12 + Deflated(files.at(i).second).size());
    }
    EXPECT_NE(entries.at(files.size()).data.left(12), entries.at(files.size() + 1).data.left(12));

    const QString folder = MakePrivateFolder(root.path() + "/x", "e-");
    const ZipExtraction extraction = ExtractZip(archive, password, folder);
    EXPECT_TRUE(extraction.complete());
    for (const auto& [name, content] : files)
        EXPECT_TRUE(ReadFile(folder + '/' + name) == content) << name.toStdString();
    EXPECT_EQ(ReadFile(folder + "/twice/2.txt"), files.first().second);
}

// Through the threads too, a source gone before Close or a cancel half-way fails the whole
// archive cleanly: the old one stays, nothing is left beside it.
TEST_F(ZipWriterTest, AFailureAmongManyEntriesLeavesTheOldArchive)
{
    const QList<QPair<QString, QByteArray>> files = MixedFiles(300);
    QStringList sources;
    for (const auto& [name, content] : files)
        sources << source(name, content);
    const QString archive = root.path() + "/out/old.zip";
    ASSERT_TRUE(WriteFile(archive, "old archive"));
    const struct
    {
        const char* name;
        qsizetype removed; // the source removed after it was added, or -1
        double cancelAt;   // the part done at which progress answers stop, or 2 for never
        const char* error;
    } cases[] = {
        {"SourceGone", 217, 2, "无法读取"},
        {"CancelledHalfWay", -1, 0.5, "已取消"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZipWriter writer;
        writer.setCompressionThreads(4);
        ASSERT_TRUE(writer.Create(archive, "pw"));
        for (qsizetype i = 0; i < files.size(); ++i)
            ASSERT_TRUE(writer.AddFile(files.at(i).first, sources.at(i)));
        if (c.removed >= 0) {
            ASSERT_TRUE(QFile::remove(sources.at(c.removed)));
        }
        double last = 0;
        int afterStop = 0;
        const bool closed = writer.Close([&](double done) {
            if (last >= c.cancelAt)
                ++afterStop;
            else if (done >= 0)
                last = done;
            return last < c.cancelAt;
        });
        // The writer stops at the next question after the answer to stop.
        EXPECT_LE(afterStop, 1);
        EXPECT_FALSE(closed);
        EXPECT_TRUE(writer.errorText().contains(QString::fromUtf8(c.error)))
            << writer.errorText().toStdString();
        // Progress went on up to the failing entry, in order.
        const double total = double(files.size());
        if (c.removed >= 0) {
            EXPECT_TRUE(writer.errorText().contains(sources.at(c.removed)));
            EXPECT_GT(last, double(c.removed - 5) / total);
            EXPECT_LE(last, double(c.removed) / total);
            ASSERT_TRUE(WriteFile(sources.at(c.removed), files.at(c.removed).second));
        } else {
            EXPECT_GE(last, c.cancelAt);
            EXPECT_LT(last, c.cancelAt + 5 / total);
        }
        EXPECT_EQ(ReadFile(archive), QByteArray("old archive"));
        EXPECT_EQ(Below(root.path() + "/out"), QStringList({"old.zip"}));
    }
}

// A source is checked when added: what cannot be read is told apart from a name that cannot go in.
TEST_F(ZipWriterTest, AddingTellsUnreadableSourcesFromRefusedNames)
{
    const QString file = source("a.txt", "a");
    QDir().mkpath(root.path() + "/folder");
    const QString locked = source("locked.txt", "secret");
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const bool asRoot = ::geteuid() == 0; // reads every file whatever its mode
    const struct
    {
        const char* name;
        QString entry;
        QString path;
        ZipWriter::AddResult result;
    } cases[] = {
        {"Plain", "a.txt", file, ZipWriter::AddResult::Added},
        {"Missing", "m.txt", root.path() + "/none.txt", ZipWriter::AddResult::Unreadable},
        {"Folder", "f.txt", root.path() + "/folder", ZipWriter::AddResult::Unreadable},
        {"NoPath", "n.txt", QString(), ZipWriter::AddResult::Unreadable},
        {"NoPermission", "l.txt", locked,
         asRoot ? ZipWriter::AddResult::Added : ZipWriter::AddResult::Unreadable},
        {"EmptyName", "", file, ZipWriter::AddResult::Refused},
        {"NameTooLong", QString(70000, 'n'), file, ZipWriter::AddResult::Refused},
    };
    ZipWriter writer;
    ASSERT_TRUE(writer.Create(root.path() + "/out.zip", {}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(writer.AddFileChecked(c.entry, c.path), c.result);
    }
    ASSERT_TRUE(writer.Close()) << writer.errorText().toStdString();
    QList<ZipEntryInfo> entries;
    ASSERT_TRUE(ReadZipEntries(root.path() + "/out.zip", entries));
    EXPECT_EQ(entries.size(), asRoot ? 2 : 1);
}

// A database this process holds open is never opened beside SQLite, not even to see whether it
// can be read: it goes in as a snapshot, its journal not at all, and its locks stay.
TEST_F(ZipWriterTest, AnOpenDatabaseGoesInAsASnapshotAndKeepsItsLocks)
{
    const QString path = root.path() + "/held/Open.twk";
    QDir().mkpath(root.path() + "/held");
    CLibraryDatabase database;
    ASSERT_TRUE(database.Open(path));
    ASSERT_EQ(StoreTest::Execute(database, "CREATE TABLE Probe (n INTEGER);"), 0);
    ASSERT_EQ(StoreTest::Execute(database, "INSERT INTO Probe VALUES (7);"), 0);
    ASSERT_TRUE(QFileInfo::exists(path + "-wal"));
    ASSERT_FALSE(OtherProcessCouldLock(path));

    const QString archive = root.path() + "/held.zip";
    ZipWriter writer;
    writer.setCompressionThreads(2);
    ASSERT_TRUE(writer.Create(archive, {}));
    EXPECT_EQ(writer.AddFileChecked("Open.twk", path), ZipWriter::AddResult::Added);
    EXPECT_EQ(writer.AddFileChecked("Open.twk-wal", path + "-wal"), ZipWriter::AddResult::Refused);
    ASSERT_TRUE(writer.AddFile("a.txt", source("a.txt", "a")));
    ASSERT_TRUE(writer.Close()) << writer.errorText().toStdString();
    EXPECT_FALSE(OtherProcessCouldLock(path)) << "the process lost its lock on the database";

    const QString folder = MakePrivateFolder(root.path() + "/x", "e-");
    ASSERT_TRUE(ExtractZip(archive, {}, folder).complete());
    CLibraryDatabase snapshot;
    ASSERT_TRUE(snapshot.Open(folder + "/Open.twk"));
    EXPECT_EQ(StoreTest::QueryInt(snapshot, "SELECT sum(n) FROM Probe;"), 7);
}
