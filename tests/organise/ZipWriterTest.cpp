/*
 * Tests ZipWriter, which collects entries with AddFile and writes the archive only at Close, by
 * reading its output back through ExtractZip, ReadZipEntries and, where installed, unzip and
 * Python's zipfile. The cases cover archives with and without a password, entry counts that need
 * zip64, closes that fail, are cancelled or are discarded and must leave an existing archive and
 * its folder untouched, and the file mode of new and replaced archives.
 */
#include "OrganiseTestSupport.h"

#include "transfer/ZipExtractor.h"
#include "transfer/ZipWriter.h"

#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <zlib.h>

#include <sys/stat.h>

using namespace OrganiseTest;

namespace {

// Python's zipfile reads every entry (with the password when one is given) and prints
// "name=size:crc" lines; a null array when it failed.
QByteArray PythonListing(const QString& archive, const QByteArray& password)
{
    const QString python = QStandardPaths::findExecutable("python3");
    QProcess process;
    // The archive and password go in as arguments rather than into the script text; an empty
    // password encodes to empty bytes, and `or None` turns that into no password.
    process.start(python, {"-c",
                           "import sys, zipfile, zlib\n"
                           "z = zipfile.ZipFile(sys.argv[1])\n"
                           "pwd = sys.argv[2].encode() or None\n"
                           "for i in z.infolist():\n"
                           "    data = z.read(i, pwd=pwd)\n"
                           "    print('%s=%d:%08x' % (i.filename, len(data), zlib.crc32(data)))\n",
                           archive, QString::fromUtf8(password)});
    // A two-minute timeout, a crash or a non-zero exit, such as Python raising on a wrong
    // password, all give a null array.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

class ZipWriterTest : public ::testing::Test
{
protected:
    // Every path is built under root, so an invalid temporary folder stops the test.
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    // Writes a source file under root/src and returns its path; a failed write is reported, but
    // the path is still returned.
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
// own reader, unzip and Python, with and without a password; a wrong password reads nothing.
TEST_F(ZipWriterTest, EntriesComeBackWholeThroughEveryReader)
{
    // 3 MiB plus 17 bytes from a fixed seed: incompressible data that is the same on every run and
    // does not end on a block boundary.
    QByteArray random(3 * 1024 * 1024 + 17, '\0');
    QRandomGenerator generator(7);
    for (char& c : random)
        c = char(generator.bounded(256));
    // Entry names with their content; "win\\name.txt" holds a backslash, which every reader is
    // expected to see as a folder separator.
    const QList<QPair<QString, QByteArray>> files = {
        {"empty.txt", {}},
        {"文件夹/文档.txt", "中文内容"},
        {"big/text.txt", QByteArray("line of text\n").repeated(200000)},
        {"big/random.bin", random},
        {"win\\name.txt", "backslash"},
    };
    // The outside readers run only when both python3 and unzip are found.
    const bool tools = !QStandardPaths::findExecutable("python3").isEmpty() &&
                       !QStandardPaths::findExecutable("unzip").isEmpty();
    for (const QByteArray& password : {QByteArray(), QByteArray("pa55 wörd")}) {
        SCOPED_TRACE(password.toStdString());
        // The archive name differs per round by the password's byte count, so the no-password
        // round writes out0.zip.
        const QString archive = root.path() + "/out" + QString::number(password.size()) + ".zip";
        ZipWriter writer;
        ASSERT_TRUE(writer.Create(archive, password));
        for (const auto& [name, content] : files)
            ASSERT_TRUE(writer.AddFile(name, source(QString(name).replace('\\', '_'), content)));
        EXPECT_FALSE(QFileInfo::exists(archive)); // nothing before Close
        ASSERT_TRUE(writer.Close()) << writer.errorText().toStdString();
        // Close leaves the writer no longer open, even when it succeeds.
        EXPECT_FALSE(writer.isOpen());

        // Each extraction goes to a new private folder under root/x.
        const QString folder = MakePrivateFolder(root.path() + "/x", "e-");
        const ZipExtraction extraction = ExtractZip(archive, password, folder);
        EXPECT_TRUE(extraction.complete());
        // Extracted paths have '/' where the entry name had a backslash.
        for (const auto& [name, content] : files)
            EXPECT_EQ(ReadFile(folder + '/' + QString(name).replace('\\', '/')), content)
                << name.toStdString();

        if (tools) {
            QByteArray expected;
            for (const auto& [name, content] : files) {
                // Built like Python's lines: name, byte length and the zlib CRC-32 as eight
                // lower-case hex digits, so the empty entry gives "empty.txt=0:00000000".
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
            // -t tests every entry and -qq keeps unzip quiet; exit code 0 means all entries
            // passed.
            QStringList test = {"-tqq"};
            if (!password.isEmpty())
                test << "-P" << QString::fromUtf8(password);
            EXPECT_EQ(QProcess::execute("unzip", test << archive), 0);
            if (!password.isEmpty()) {
                // With a wrong password Python fails (a null array) and ExtractZip writes no
                // files.
                EXPECT_TRUE(PythonListing(archive, "wrong").isNull());
                const ZipExtraction wrong =
                    ExtractZip(archive, "wrong", MakePrivateFolder(root.path() + "/x", "w-"));
                EXPECT_TRUE(wrong.files.isEmpty());
            }
        }
    }
}

// More than 65,535 entries need the zip64 end records; every reader still sees them all.
TEST_F(ZipWriterTest, ManyEntriesGetTheZip64Directory)
{
    // One small source reused for every entry keeps the 70,000-entry archive quick to build.
    const QString file = source("one.txt", "same content");
    const QString archive = root.path() + "/many.zip";
    // Above 65,535 the count no longer fits the 16-bit entry fields of the classic end record.
    constexpr int kCount = 70000;
    ZipWriter writer;
    ASSERT_TRUE(writer.Create(archive, {}));
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(writer.AddFile(QStringLiteral("d%1/%2.txt").arg(i % 10).arg(i), file));
    ASSERT_TRUE(writer.Close()) << writer.errorText().toStdString();
    QList<ZipEntryInfo> entries;
    ASSERT_TRUE(ReadZipEntries(archive, entries));
    ASSERT_EQ(entries.size(), kCount);
    // d9/69999.txt because 69999 % 10 is 9, and entries come back in the order they were added.
    EXPECT_EQ(entries.last().name, QStringLiteral("d9/69999.txt"));
    // 12 is the byte length of "same content".
    EXPECT_EQ(entries.last().size, 12u);
    if (!QStandardPaths::findExecutable("python3").isEmpty()) {
        // Python prints one line per entry it reads.
        EXPECT_EQ(PythonListing(archive, {}).count('\n'), kCount);
    }
}

// A cancel, a discard or a source that went missing before Close leaves the old archive as it was
// and nothing beside it.
TEST_F(ZipWriterTest, AFailedOrCancelledCloseLeavesTheOldArchiveAlone)
{
    // An existing archive at the target path, whose bytes must survive every failing case.
    const QString archive = root.path() + "/out/old.zip";
    ASSERT_TRUE(WriteFile(archive, "old archive"));
    const QString kept = source("a.txt", "a");
    const QString gone = source("b.txt", "b");
    // Three ways for Close to fail: a source removed after AddFile, a progress callback that
    // returns false, and Discard before Close.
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
        // The MissingSource case deletes b.txt; it is written again so that later cases add an
        // existing file.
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
            // The callback gets a progress value and returns whether to go on; returning false, as
            // in Cancelled, stops the close.
            EXPECT_FALSE(writer.Close([&](double) { return !c.cancel; }));
            EXPECT_FALSE(writer.errorText().isEmpty());
        }
        EXPECT_EQ(ReadFile(archive), QByteArray("old archive"));
        // Below lists what is under the folder: only old.zip, so no partial file is left beside
        // it.
        EXPECT_EQ(Below(root.path() + "/out"), QStringList({"old.zip"}));
    }
    // A missing source is refused when added, and a folder is no place for an archive.
    ZipWriter writer;
    ASSERT_TRUE(writer.Create(archive, {}));
    // AddFile checks the source at once and refuses a missing one.
    EXPECT_FALSE(writer.AddFile("x.txt", root.path() + "/none.txt"));
    // Create fails on a path that is a folder and on one whose parent folder does not exist.
    EXPECT_FALSE(ZipWriter().Create(root.path() + "/out", {}));
    EXPECT_FALSE(ZipWriter().Create(root.path() + "/no/such/folder/x.zip", {}));
}

// A new archive gets the mode of a plain new file; a replaced one keeps its own.
TEST_F(ZipWriterTest, ArchivesGetTheModeOfAPlainFileOrKeepTheirs)
{
    const QString file = source("a.txt", "a");
    // umask 022 gives a plain new file mode 0644; the old mask is put back after the writes.
    const mode_t mask = ::umask(022);
    const QString fresh = root.path() + "/fresh.zip";
    const QString replaced = root.path() + "/replaced.zip";
    ASSERT_TRUE(WriteFile(replaced, "old"));
    // The replaced archive starts as 0600, and that mode must survive the rewrite.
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
    // Exactly two names with ".zip" under root, so no extra archive file is left over.
    EXPECT_EQ(Below(root.path()).filter(".zip").size(), 2);
}
