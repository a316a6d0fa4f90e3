/*
 * Tests ExtractZip and RemoveFolderTree on archives built on the spot through libzip. WriteArchive
 * writes each Entry with its own choices (link, name without the UTF-8 flag, no compression,
 * password) and can rewrite name bytes after the archive is closed. Each test extracts into a
 * private folder under root/a/b/c, then checks the skipped-entry reports through FaultOf and the
 * files on disk through FilesBelow. outsideFolder catches anything an entry wrote elsewhere under
 * root. Some tests change or cut the written bytes to make a damaged archive.
 */
#include "transfer/ZipExtractor.h"

#include "FileTreeSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

namespace {

using TestFiles::ReadAll;

// One archive entry; with symlink set, content is the link's target, as Unix zip tools read it.
struct Entry
{
    QByteArray name;
    QByteArray content;
    bool symlink = false;
    bool rawName = false; // stored as given, without the UTF-8 flag
    bool stored = false;  // not compressed
};

// Returns false on any libzip failure; with a password, every entry that is not a link gets
// traditional PKWARE encryption.
bool WriteArchive(const QString& path, const QList<Entry>& entries, const char* password = nullptr)
{
    int error = 0;
    // ZIP_TRUNCATE empties an archive already at path, so each test starts from only the entries
    // it gives.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    // libzip flags every valid UTF-8 name; a raw name goes in as an ASCII stand-in of the same
    // length, whose bytes are replaced after the archive is written.
    QList<QPair<QByteArray, QByteArray>> raw;
    for (const Entry& e : entries) {
        // With freep 0 libzip neither copies nor frees the buffer and reads it at zip_close, so
        // the content must live until then; it does, since entries is held for the whole call.
        zip_source_t* source =
            zip_source_buffer(archive, e.content.constData(), zip_uint64_t(e.content.size()), 0);
        QByteArray name = e.name;
        if (e.rawName) {
            // Example: the first raw name, 12 bytes long, becomes "R0_" plus 9 'q' bytes, 12 in
            // all; the equal length keeps every stored length and offset right once the bytes are
            // swapped, and the index keeps each raw entry's name distinct.
            name = QByteArray("R") + QByteArray::number(raw.size()) + "_";
            name += QByteArray(e.name.size() - name.size(), 'q');
            raw << qMakePair(name, e.name);
        }
        const zip_int64_t index =
            zip_file_add(archive, name.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_discard frees the archive without writing anything.
            zip_discard(archive);
            return false;
        }
        if (e.stored)
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        if (e.symlink)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
        // Links are never encrypted.
        if (password && !e.symlink)
            zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, password);
    }
    // zip_close writes the whole file; only after it are there bytes on disk to patch.
    if (zip_close(archive) != 0)
        return false;
    if (raw.isEmpty())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    // replace changes every occurrence, so the name is rewritten in both the local header and the
    // central directory.
    for (const auto& [standIn, name] : raw)
        bytes.replace(standIn, name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray ReadArchive(const QString& path)
{
    return ReadAll(path);
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns the fault of the first skipped report with that name; None means the entry was not
// skipped, whether it was written or never read.
ZipEntryFault FaultOf(const ZipExtraction& result, const QString& name)
{
    for (const ZipEntryReport& report : result.skipped) {
        if (report.name == name)
            return report.fault;
    }
    return ZipEntryFault::None;
}

class ZipExtractorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Deep enough that an entry climbing out still lands inside root, where the test sees it.
        parent = root.path() + "/a/b/c";
        ASSERT_TRUE(QDir().mkpath(parent));
        // An empty result means the folder could not be made.
        folder = MakePrivateFolder(parent, "x-");
        ASSERT_FALSE(folder.isEmpty());
        archive = root.path() + "/test.zip";
    }
    // Everything below root that is not the archive or the extraction folder's own path.
    QStringList outsideFolder()
    {
        QStringList found;
        const QString inside = QDir(root.path()).relativeFilePath(folder);
        for (const QString& path : TestFiles::FilesBelow(root.path())) {
            // Keeps a path only when it lies neither inside the folder nor above it: with the
            // folder at a/b/c/x-..., "a/b" is dropped as one of its parents, while
            // "outside/absolute.txt" would be kept.
            if (path != "test.zip" && !path.startsWith(inside) && !QString(inside).startsWith(path))
                found << path;
        }
        return found;
    }

    QTemporaryDir root;
    QString parent, folder, archive;
};

} // namespace

TEST_F(ZipExtractorTest, HostileNamesAreRefusedAndReportedAndNothingLandsOutside)
{
    const QString outside = root.path() + "/outside";
    struct Case
    {
        QByteArray name;
        ZipEntryFault fault;
    };
    // Climbing out with either separator, an absolute path, and drive-letter paths with either
    // separator are all refused.
    const Case cases[] = {
        {"../escape1.txt", ZipEntryFault::UnsafeName},
        {"sub/../../escape2.txt", ZipEntryFault::UnsafeName},
        {"..\\escape3.txt", ZipEntryFault::UnsafeName},
        {"sub\\..\\..\\escape4.txt", ZipEntryFault::UnsafeName},
        {QFile::encodeName(outside + "/absolute.txt"), ZipEntryFault::UnsafeName},
        {"C:/drive.txt", ZipEntryFault::UnsafeName},
        {"C:\\drive2.txt", ZipEntryFault::UnsafeName},
        {"../", ZipEntryFault::UnsafeName},
    };
    QList<Entry> entries;
    for (const Case& c : cases)
        entries << Entry{c.name, "x"};
    // A link pointing outside, then an entry written through it: if the link were made,
    // through.txt would land outside.
    entries << Entry{"link", QFile::encodeName(outside), true};
    entries << Entry{"link/through.txt", "x"};
    // The "./" segments are dropped and the backslashes are split into folders, so both entries
    // land in plain nested folders.
    entries << Entry{"./good/./kept.txt", "kept"};
    entries << Entry{"win\\sub\\file.txt", "win"};
    ASSERT_TRUE(WriteArchive(archive, entries));

    const ZipExtraction result = ExtractZip(archive, {}, folder);
    EXPECT_TRUE(result.opened);
    EXPECT_FALSE(result.stopped);
    for (const Case& c : cases)
        EXPECT_EQ(FaultOf(result, QString::fromUtf8(c.name)), c.fault) << c.name.constData();
    EXPECT_EQ(FaultOf(result, "link"), ZipEntryFault::SpecialFile);
    EXPECT_EQ(outsideFolder(), QStringList());
    // The link became no link: "link/through.txt" is a plain folder and file inside.
    EXPECT_EQ(TestFiles::FilesBelow(folder), QStringList({"good", "good/kept.txt", "link", "link/through.txt", "win",
                                          "win/sub", "win/sub/file.txt"}));
    EXPECT_EQ(ReadAll(folder + "/good/kept.txt"), QByteArray("kept"));
    // Only kept.txt, file.txt and through.txt are written.
    EXPECT_EQ(result.files.size(), 3);
    EXPECT_FALSE(DescribeSkippedEntries(result.skipped).isEmpty());
}

TEST_F(ZipExtractorTest, ABombThatWouldFillTheDiskWritesNothing)
{
    // A declared size larger than the free space: checked before the first byte is written.
    ASSERT_TRUE(WriteArchive(archive, {{"small.txt", "small"}, {"big.bin", QByteArray(4 << 20, '\0')}}));
    ZipExtractOptions options;
    options.freeSpace = [](const QString&) { return qint64(1 << 20); };
    const ZipExtraction result = ExtractZip(archive, {}, folder, options);
    EXPECT_TRUE(result.opened);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.complete());
    EXPECT_EQ(FaultOf(result, "big.bin"), ZipEntryFault::NoSpace);
    // small.txt fits, but the whole run is checked before the first write, so it is refused as
    // well.
    EXPECT_EQ(FaultOf(result, "small.txt"), ZipEntryFault::NoSpace);
    EXPECT_EQ(TestFiles::FilesBelow(folder), QStringList());
    EXPECT_TRUE(result.files.isEmpty());
}

TEST_F(ZipExtractorTest, DamagedArchivesReportWhatWasSkipped)
{
    const QByteArray content = QByteArray("checksummed content ").repeated(50);
    // Both entries are stored uncompressed, so the text of bad.txt appears in the archive's bytes
    // and indexOf can find it.
    ASSERT_TRUE(WriteArchive(
        archive, {{"good.txt", "good", false, false, true}, {"bad.txt", content, false, false, true}}));
    QByteArray bytes = ReadArchive(archive);

    // A byte of the stored data changed: the checksum no longer fits.
    QByteArray flipped = bytes;
    const int at = flipped.indexOf("checksummed content");
    ASSERT_GT(at, 0);
    // Changes a byte inside bad.txt's data, so its checksum no longer matches while good.txt's
    // data is left as it was.
    flipped[at + 3] = 'X';
    ASSERT_TRUE(WriteBytes(archive, flipped));
    ZipExtraction result = ExtractZip(archive, {}, folder);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(FaultOf(result, "bad.txt"), ZipEntryFault::BadChecksum);
    EXPECT_EQ(TestFiles::FilesBelow(folder), QStringList({"good.txt"}));

    // Cut short: the archive's directory is gone, so it cannot be read at all.
    ASSERT_TRUE(WriteBytes(archive, bytes.left(bytes.size() - 30)));
    // A new folder, so the check sees only this run's files.
    const QString second = MakePrivateFolder(parent, "y-");
    result = ExtractZip(archive, {}, second);
    EXPECT_FALSE(result.opened);
    EXPECT_EQ(TestFiles::FilesBelow(second), QStringList());
}

TEST_F(ZipExtractorTest, WrongPasswordsAreReportedPerEntry)
{
    ASSERT_TRUE(WriteArchive(
        archive,
        {{"a.txt", QByteArray("secret a ").repeated(20)}, {"b.txt", QByteArray("secret b ").repeated(20)}},
        "right"));
    struct Case
    {
        QByteArray password;
        bool extracted;
    };
    // An empty password, a wrong one and the right one, each into a new folder.
    for (const Case& c : {Case{"", false}, Case{"wrong", false}, Case{"right", true}}) {
        const QString target = MakePrivateFolder(parent, "p-");
        const ZipExtraction result = ExtractZip(archive, c.password, target);
        EXPECT_EQ(result.complete(), c.extracted) << c.password.constData();
        if (c.extracted) {
            EXPECT_EQ(TestFiles::FilesBelow(target), QStringList({"a.txt", "b.txt"}));
            continue;
        }
        // Both entries fail and are reported one by one, and the check below finds nothing
        // written.
        EXPECT_EQ(result.skipped.size(), 2);
        for (const ZipEntryReport& report : result.skipped) {
            // A wrong password passes the one-byte check now and then; the checksum then catches it.
            EXPECT_TRUE(report.fault == ZipEntryFault::NeedsPassword ||
                        report.fault == ZipEntryFault::WrongPassword ||
                        report.fault == ZipEntryFault::BadChecksum)
                << report.name.toStdString();
        }
        EXPECT_EQ(TestFiles::FilesBelow(target), QStringList());
    }
}

TEST_F(ZipExtractorTest, DeepNestingLeavesNoEmptyFolders)
{
    QByteArray deep;
    // 2100 repeats of "d/" make 4200 bytes, and with "file.txt" a name of 4208 bytes.
    for (int i = 0; i < 2100; ++i)
        deep += "d/";
    ASSERT_TRUE(WriteArchive(archive, {{deep + "file.txt", "deep"}, {"ok.txt", "ok"}}));
    const ZipExtraction result = ExtractZip(archive, {}, folder);
    EXPECT_EQ(FaultOf(result, QString::fromLatin1(deep + "file.txt")), ZipEntryFault::NameTooLong);
    // No "d" folder is left behind, so the long name is refused before any of its folders is made.
    EXPECT_EQ(TestFiles::FilesBelow(folder), QStringList({"ok.txt"}));
}

TEST_F(ZipExtractorTest, NamesWithoutTheUtf8FlagAreReadAsUtf8WhenValidElseCp936)
{
    // The first two names go in without the flag; the test expects the first back as UTF-8, the
    // second under its CP936 reading, and the flagged third as UTF-8.
    ASSERT_TRUE(WriteArchive(archive, {{QStringLiteral("子文件夹/a.txt").toUtf8(), "utf8", false, true},
                                       {QByteArray("\xce\xc4\xb5\xb5.txt"), "gbk", false, true},
                                       {QStringLiteral("标记.txt").toUtf8(), "flagged"}}));
    const ZipExtraction result = ExtractZip(archive, {}, folder);
    EXPECT_TRUE(result.complete());
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/子文件夹/a.txt")), QByteArray("utf8"));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/文档.txt")), QByteArray("gbk"));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/标记.txt")), QByteArray("flagged"));
}

// Chosen entries are written, and afterFirst called, before any other; a hostile chosen one is
// still refused, and a run that stops there writes nothing else.
TEST_F(ZipExtractorTest, ChosenEntriesAreWrittenBeforeTheOthers)
{
    ASSERT_TRUE(WriteArchive(archive, {{"a.txt", "a"},
                                       {"../lib.twk", "hostile"},
                                       {"d/lib.twk", "lib 1"},
                                       {"c/c.txt", "c"},
                                       {"d/lib.twk", "lib 2"},
                                       {"d/e.txt", "e"}}));
    // Picks every name ending in .twk: both d/lib.twk entries and the hostile ../lib.twk.
    const auto isLibrary = [](const ZipEntryInfo& entry) { return entry.name.endsWith(".twk"); };
    ZipExtractOptions options;
    options.first = isLibrary;
    QStringList seenFirst;
    options.afterFirst = [&] { seenFirst = TestFiles::FilesBelow(folder); };
    const ZipExtraction result = ExtractZip(archive, QByteArray(), folder, options);
    // When afterFirst runs, only the chosen entry and its folder exist; the hostile one was
    // refused and no other entry has been written yet.
    EXPECT_EQ(seenFirst, QStringList({"d", "d/lib.twk"}));
    // The chosen file comes first, then the rest in archive order, and the repeated name is listed
    // once.
    EXPECT_EQ(result.files, QStringList({folder + "/d/lib.twk", folder + "/a.txt", folder + "/c/c.txt",
                                         folder + "/d/e.txt"}));
    // The repeated name ends with the archive's later entry, as without a choice.
    EXPECT_EQ(ReadAll(folder + "/d/lib.twk"), QByteArray("lib 2"));
    EXPECT_EQ(FaultOf(result, "../lib.twk"), ZipEntryFault::UnsafeName);
    EXPECT_EQ(outsideFolder(), QStringList());

    // The user cancels before the chosen file is written: afterFirst is not called, nothing is written.
    const QString second = MakePrivateFolder(parent, "y-");
    ASSERT_FALSE(second.isEmpty());
    bool calledAfterFirst = false;
    options.afterFirst = [&] { calledAfterFirst = true; };
    // Progress returns false once done reaches 1; the test expects that to stop the run before any
    // file is written, with a.txt reported as cancelled.
    options.progress = [](int done, const QString&) { return done < 1; };
    const ZipExtraction stopped = ExtractZip(archive, QByteArray(), second, options);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(calledAfterFirst);
    EXPECT_EQ(TestFiles::FilesBelow(second), QStringList());
    EXPECT_EQ(FaultOf(stopped, "a.txt"), ZipEntryFault::Cancelled);
}

// A folder of a few items is removed on the calling thread, one of many items on several; links
// at the top and deeper down are removed, never followed.
TEST_F(ZipExtractorTest, RemovingAFolderTreeTakesEverything)
{
    QTemporaryDir keep;
    ASSERT_TRUE(keep.isValid());
    // A link to a folder with files of its own, and a pipe: neither is a folder to go into.
    const QString elsewhere = keep.path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(WriteBytes(elsewhere + "/stays.txt", "stays"));
    // Width 1 gives a tree of a few items; width 300 adds 299 sibling folders and 299 files beside
    // them.
    for (const int width : {1, 300}) {
        const QString tree = MakePrivateFolder(parent, "tree-");
        ASSERT_FALSE(tree.isEmpty());
        ASSERT_TRUE(QDir().mkpath(tree + "/x/y/z"));
        ASSERT_TRUE(WriteBytes(tree + "/x/y/z/f.txt", "f"));
        // A link to "/" deep in the tree: had removal followed it, /etc would be gone, which the
        // check below rules out.
        ASSERT_EQ(::symlink("/", QFile::encodeName(tree + "/x/root-link").constData()), 0);
        ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(),
                            QFile::encodeName(tree + "/x/y/folder-link").constData()),
                  0);
        ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(),
                            QFile::encodeName(tree + "/top-link").constData()),
                  0);
        // A named pipe, which is not a folder to enter.
        ASSERT_EQ(::mkfifo(QFile::encodeName(tree + "/x/pipe").constData(), 0600), 0);
        for (int i = 1; i < width; ++i) {
            const QString sibling = tree + "/s" + QString::number(i);
            ASSERT_TRUE(QDir().mkpath(sibling + "/deeper"));
            ASSERT_TRUE(WriteBytes(sibling + "/deeper/g.txt", "g"));
            ASSERT_TRUE(WriteBytes(tree + "/file" + QString::number(i), "h"));
        }
        // The whole tree, links and pipe included, must go, while the files the links point to
        // stay.
        EXPECT_TRUE(RemoveFolderTree(tree)) << width;
        EXPECT_FALSE(QFileInfo::exists(tree)) << width;
        EXPECT_TRUE(QFileInfo::exists("/etc")); // the link was removed, not followed
        EXPECT_EQ(ReadAll(elsewhere + "/stays.txt"), QByteArray("stays")) << width;
    }
}
