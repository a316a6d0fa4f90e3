/*
 * Tests CFileFinder's folder search, its search for text inside one file, and FileCountLimit,
 * which reads the host's Maximumfiles option. The fixture builds a temporary tree with a symlink
 * loop, dot-named entries and a folder whose name matches *.pdf. Each test fills a
 * FindFileOptions, runs FindFiles or FindAllFiles, and compares FoundPaths, cut to root-relative
 * form, with lists in the order found. SetCallback lets a test watch the events of a run or call
 * Stop from inside it. LimitHost supplies the limit that FileCountLimit passes to FindFiles.
 */
#include "store/files/FileFinder.h"
#include "store/files/FileCountLimit.h"
#include "store/host/StoreHost.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A host whose "Maximumfiles" option the test sets.
class LimitHost : public DefaultStoreHost
{
public:
    // A std::nullopt limit makes the host fall back for every key, so FileCountLimit sees an
    // absent option.
    explicit LimitHost(std::optional<QVariant> limit) : m_limit(std::move(limit)) {}
    // Only kMaximumFilesOption is answered from m_limit, and only when a value was given; every
    // other key gets the caller's fallback.
    QVariant option(const QString& key, const QVariant& fallback) override
    {
        return key == kMaximumFilesOption && m_limit ? *m_limit : fallback;
    }

private:
    std::optional<QVariant> m_limit;
};

// Creates any missing parent folders first, so a nested path such as "five/0.doc" works in a fresh
// tree; the default content is one byte.
void writeFile(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // ASSERT_TRUE inside a void helper returns from the helper only; the calling test goes on, but
    // the failure is recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    // The file is closed, and its bytes flushed, when the QFile leaves scope at the end of the
    // helper.
    file.write(content);
}

// root/
//   a/x.pdf a/y.txt a/up -> root (a loop)
//   .svn/z.pdf   .svn2/w.pdf
//   b.pdf  noext  .hidden.pdf
//   match.pdf/ (a folder whose name matches *.pdf)
class FileFinderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // m_root keeps its trailing "/" so that found() can strip it and leave paths such as
        // "a/x.pdf" with no leading slash.
        m_root = m_dir.path() + QStringLiteral("/root/");
        // x.pdf gets 10 bytes and b.pdf 100 bytes, and y.txt holds "hello", which the
        // contained-text test searches for.
        writeFile(m_root + QStringLiteral("a/x.pdf"), "0123456789");
        writeFile(m_root + QStringLiteral("a/y.txt"), "hello");
        writeFile(m_root + QStringLiteral(".svn/z.pdf"));
        writeFile(m_root + QStringLiteral(".svn2/w.pdf"));
        writeFile(m_root + QStringLiteral("b.pdf"), QByteArray(100, 'b'));
        writeFile(m_root + QStringLiteral("noext"));
        writeFile(m_root + QStringLiteral(".hidden.pdf"));
        ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("match.pdf")));
        // a/up points back to the root, which makes a loop; the expected lists below show the root
        // is not searched a second time through it.
        ASSERT_TRUE(QFile::link(m_root, m_root + QStringLiteral("a/up")));
    }

    FindFileOptions options(bool subfolders) const
    {
        FindFileOptions o;
        o.folder = m_dir.path() + QStringLiteral("/root"); // no trailing "/": the finder adds it
        o.subfolders = subfolders ? 1 : 0;
        return o;
    }

    // Found paths relative to the root, in the order found.
    QStringList found(const CFileFinder& finder) const
    {
        QStringList list;
        for (const QString& path : finder.FoundPaths())
            list << (path.startsWith(m_root) ? path.mid(m_root.size()) : path);
        return list;
    }

    QTemporaryDir m_dir;
    QString m_root;
    LimitHost m_host{std::nullopt};
};

struct SearchCase
{
    const char* name;
    const char* mask;
    bool subfolders;
    QStringList excluded;
    quint32 bits;
    quint32 attributeMask;
    QStringList expected; // relative to the root, in the order found
};

class FinderSearch : public FileFinderTest, public testing::WithParamInterface<SearchCase>
{};

// The return value of FindFiles, FoundCount and the length of the list must all equal the expected
// count, so every accepted entry is counted exactly once.
TEST_P(FinderSearch, FindsTheExpectedPaths)
{
    const SearchCase& c = GetParam();
    FindFileOptions o = options(c.subfolders);
    o.mask = QString::fromUtf8(c.mask);
    o.excludedPrefixes = c.excluded;
    o.options = c.bits;
    o.attributeMask = c.attributeMask;
    CFileFinder finder;
    const int result = finder.FindFiles(o);
    EXPECT_EQ(found(finder), c.expected);
    EXPECT_EQ(result, c.expected.size());
    EXPECT_EQ(finder.FoundCount(), c.expected.size());
}

// Root entries in the order found: names are sorted with the dot-names first, and folders end in
// "/".
const QStringList kRootAll = {QStringLiteral(".hidden.pdf"), QStringLiteral(".svn/"),
                              QStringLiteral(".svn2/"),      QStringLiteral("a/"),
                              QStringLiteral("b.pdf"),       QStringLiteral("match.pdf/"),
                              QStringLiteral("noext")};

// Each case is named by its first field, which becomes the gtest parameter name.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinderSearch,
    testing::Values(
        // "*.*" also matches a name without a dot; folders come with a trailing "/".
        SearchCase{"AllOfRoot", "*.*", false, {}, 0, 0, kRootAll},
        SearchCase{"MaskPdf",
                   "*.pdf",
                   false,
                   {},
                   0,
                   0,
                   {QStringLiteral(".hidden.pdf"), QStringLiteral("b.pdf"), QStringLiteral("match.pdf/")}},
        // Files only: archive and normal, not directory.
        SearchCase{"ExcludedPrefixAndFilesOnly",
                   "*.*",
                   true,
                   {QStringLiteral(".svn")},
                   FindFileOptions::AttributeMask,
                   0xA0,
                   {QStringLiteral("a/x.pdf"), QStringLiteral("a/y.txt"), QStringLiteral(".hidden.pdf"),
                    QStringLiteral("b.pdf"), QStringLiteral("noext")}},
        SearchCase{"FoldersOnly",
                   "*.pdf",
                   false,
                   {},
                   FindFileOptions::AttributeMask,
                   0x10,
                   {QStringLiteral("match.pdf/")}},
        SearchCase{"HiddenOnly",
                   "*.*",
                   false,
                   {},
                   FindFileOptions::AttributeMask,
                   0x2,
                   {QStringLiteral(".hidden.pdf"), QStringLiteral(".svn/"), QStringLiteral(".svn2/")}},
        SearchCase{"SubfoldersFirst",
                   "*.pdf",
                   true,
                   {},
                   FindFileOptions::AttributeMask,
                   0x20,
                   {QStringLiteral(".svn/z.pdf"), QStringLiteral(".svn2/w.pdf"), QStringLiteral("a/x.pdf"),
                    QStringLiteral(".hidden.pdf"), QStringLiteral("b.pdf")}}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// With subfolders on, a folder's subfolders are started before the folder's own entries are
// reported; .svn is left out by prefix.
TEST_F(FileFinderTest, ReportsFoldersBeforeTheirEntriesAndEntersEachFolderOnce)
{
    FindFileOptions o = options(true);
    o.excludedPrefixes = {QStringLiteral(".svn")};
    o.options = FindFileOptions::AttributeMask;
    o.attributeMask = 0xA0;

    QStringList events;
    CFileFinder finder;
    int marker = 0;
    // The user pointer given to SetCallback must come back with every event; a FolderStarted event
    // is recorded with the current folder made relative to the root.
    finder.SetCallback(
        [&](CFileFinder& f, int event, void* user) {
            EXPECT_EQ(user, &marker);
            if (event == CFileFinder::FolderStarted)
                events << QStringLiteral("2 ") + f.CurrentFolder().mid(m_root.size());
            else
                events << QString::number(event);
        },
        &marker);
    finder.FindFiles(o);

    // a/up leads back to the root, which is not searched again; it is rejected as a folder entry.
    const QStringList expected = {QStringLiteral("2 a/"),
                                  QStringLiteral("1"),
                                  QStringLiteral("0"),
                                  QStringLiteral("0"),
                                  QStringLiteral("2 match.pdf/"),
                                  QStringLiteral("2 "),
                                  QStringLiteral("0"),
                                  QStringLiteral("1"),
                                  QStringLiteral("1"),
                                  QStringLiteral("1"),
                                  QStringLiteral("0"),
                                  QStringLiteral("1"),
                                  QStringLiteral("0")};
    EXPECT_EQ(events, expected);
}

// The link points to a second temporary folder outside the root, so following it is not a loop and
// its file must be found.
TEST_F(FileFinderTest, ASymlinkedFolderOutsideTheTreeIsSearched)
{
    QTemporaryDir other;
    writeFile(other.path() + QStringLiteral("/far.pdf"));
    ASSERT_TRUE(QFile::link(other.path(), m_root + QStringLiteral("linked")));
    FindFileOptions o = options(true);
    o.mask = QStringLiteral("*.pdf");
    o.options = FindFileOptions::AttributeMask;
    o.attributeMask = 0x20;
    CFileFinder finder;
    finder.FindFiles(o);
    EXPECT_TRUE(found(finder).contains(QStringLiteral("linked/far.pdf")));
    // x.pdf appearing once shows that the a/up loop does not report the root's tree a second time.
    EXPECT_EQ(found(finder).filter(QStringLiteral("x.pdf")).size(), 1);
}

// With a limit of 3 and five files, the run stops at three found and returns 0 instead of a count.
TEST_F(FileFinderTest, StopsAtTheFileCountLimit)
{
    LimitHost host(QVariant(3));
    for (int i = 0; i < 5; ++i)
        writeFile(m_root + QStringLiteral("five/%1.doc").arg(i));

    FindFileOptions o = options(false);
    o.folder = m_root + QStringLiteral("five");
    CFileFinder finder;
    EXPECT_EQ(finder.FindFiles(o, FileCountLimit(host)), 0);
    EXPECT_EQ(finder.FoundCount(), 3);
    // Every further call adds nothing.
    EXPECT_EQ(finder.FindFiles(o, FileCountLimit(host)), 0);
    EXPECT_EQ(finder.FoundCount(), 3);
    // Without the limit everything is found once the list was emptied.
    finder.ClearFound();
    // FindAllFiles runs with no limit, so after ClearFound all five files come back.
    EXPECT_EQ(finder.FindAllFiles(o), 5);
}

// Three files against a limit of 3 is not a cut, so the real count is returned.
TEST_F(FileFinderTest, ExactlyTheLimitIsNotCut)
{
    LimitHost host(QVariant(3));
    for (int i = 0; i < 3; ++i)
        writeFile(m_root + QStringLiteral("three/%1.doc").arg(i));
    FindFileOptions o = options(false);
    o.folder = m_root + QStringLiteral("three");
    CFileFinder finder;
    EXPECT_EQ(finder.FindFiles(o, FileCountLimit(host)), 3);
}

// The limit of 2 is reached in deep/sub with three files there; the whole call then gives 0, and
// the two entries found stay in the list.
TEST_F(FileFinderTest, LimitReachedInASubfolderGivesZero)
{
    LimitHost host(QVariant(2));
    for (int i = 0; i < 3; ++i)
        writeFile(m_root + QStringLiteral("deep/sub/%1.doc").arg(i));
    FindFileOptions o = options(true);
    o.folder = m_root + QStringLiteral("deep");
    CFileFinder finder;
    EXPECT_EQ(finder.FindFiles(o, FileCountLimit(host)), 0);
    EXPECT_EQ(finder.FoundCount(), 2);
}

TEST_F(FileFinderTest, CallbackCanStopTheSearch)
{
    FindFileOptions o = options(true);
    CFileFinder finder;
    // Stop is called on the first accepted entry; that entry is still stored, and nothing after it
    // is.
    finder.SetCallback([](CFileFinder& f, int event, void*) {
        if (event == CFileFinder::EntryAccepted)
            f.Stop();
    });
    finder.FindFiles(o);
    EXPECT_EQ(finder.FoundCount(), 1);
    // The stopped state outlasts the end of FindFiles.
    EXPECT_TRUE(finder.IsStopped());
}

// old.txt has 10 bytes and backdated modification and access times; new.txt has 1000 bytes and
// keeps the times of its creation.
TEST_F(FileFinderTest, SizeAndTimeBounds)
{
    const QString old = m_root + QStringLiteral("times/old.txt");
    const QString fresh = m_root + QStringLiteral("times/new.txt");
    writeFile(old, QByteArray(10, 'o'));
    writeFile(fresh, QByteArray(1000, 'n'));
    const QDateTime past = QDateTime::fromString(QStringLiteral("2010-05-01T10:00:00Z"), Qt::ISODate);
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
        ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileAccessTime));
    }
    struct Case
    {
        quint32 bits;
        quint64 minSize, maxSize;
        qint64 low, high;
        QStringList expected;
    };
    // Each case sets the same low and high bounds on all three kinds of time; the option bit in
    // the case decides which of them is checked.
    const qint64 at = past.toSecsSinceEpoch();
    // Size bounds are inclusive: 10..10 keeps only the 10-byte file, and 11..5000 keeps only the
    // 1000-byte one. A modified window of at..at likewise keeps the backdated file.
    const Case cases[] = {
        {FindFileOptions::SizeBounds, 10, 10, 0, 0, {QStringLiteral("times/old.txt")}},
        {FindFileOptions::SizeBounds, 11, 5000, 0, 0, {QStringLiteral("times/new.txt")}},
        {FindFileOptions::ModifiedBounds, 0, 0, at, at, {QStringLiteral("times/old.txt")}},
        {FindFileOptions::ModifiedBounds,
         0,
         0,
         at + 1,
         std::numeric_limits<qint64>::max(),
         {QStringLiteral("times/new.txt")}},
        {FindFileOptions::AccessedBounds, 0, 0, at - 10, at + 10, {QStringLiteral("times/old.txt")}},
        // Created now, or where the file system keeps no birth time, at the modification time.
        {FindFileOptions::CreatedBounds,
         0,
         0,
         at,
         std::numeric_limits<qint64>::max(),
         {QStringLiteral("times/new.txt"), QStringLiteral("times/old.txt")}},
        {FindFileOptions::CreatedBounds, 0, 0, 0, at - 1, {}},
    };
    // Each case uses a fresh finder, because found paths pile up across runs on one finder.
    for (const Case& c : cases) {
        FindFileOptions o = options(false);
        o.folder = m_root + QStringLiteral("times");
        o.options = c.bits;
        o.minSize = c.minSize;
        o.maxSize = c.maxSize;
        o.modifiedMin = o.accessedMin = o.createdMin = c.low;
        o.modifiedMax = o.accessedMax = o.createdMax = c.high;
        CFileFinder finder;
        finder.FindFiles(o);
        EXPECT_EQ(found(finder), c.expected) << c.bits << " " << c.minSize;
    }
}

// "HELLO" matches y.txt's "hello" regardless of case; no other file in the tree holds it, and the
// a/up loop does not report y.txt twice.
TEST_F(FileFinderTest, ContainedTextFilter)
{
    FindFileOptions o = options(true);
    o.text = QStringLiteral("HELLO");
    o.options = FindFileOptions::ContainedText;
    CFileFinder finder;
    finder.FindFiles(o);
    EXPECT_EQ(found(finder), QStringList{QStringLiteral("a/y.txt")});
}

// Reset clears the folder, option bits, subfolder flag and prefixes, restores the "*.*" mask, and
// sets modifiedMin to the current time, checked here within 2 seconds. Only the text survives.
TEST_F(FileFinderTest, ResetKeepsTheTextOnly)
{
    FindFileOptions o = options(true);
    o.text = QStringLiteral("t");
    o.mask = QStringLiteral("*.pdf");
    o.options = 0x3f;
    o.excludedPrefixes << QStringLiteral(".svn");
    o.Reset();
    EXPECT_EQ(o.folder, QString());
    EXPECT_EQ(o.mask, QStringLiteral("*.*"));
    EXPECT_EQ(o.text, QStringLiteral("t"));
    EXPECT_EQ(o.subfolders, 0);
    EXPECT_EQ(o.options, 0u);
    EXPECT_TRUE(o.excludedPrefixes.isEmpty());
    EXPECT_LE(std::abs(o.modifiedMin - QDateTime::currentSecsSinceEpoch()), 2);
}

// Indexes below 0 or past the end give an empty path instead of failing; index 4 is b.pdf, the
// fifth entry in kRootAll order.
TEST_F(FileFinderTest, FoundPathOutsideTheListIsEmpty)
{
    CFileFinder finder;
    finder.FindFiles(options(false));
    EXPECT_EQ(finder.GetFoundPath(-1).GetPath(), QString());
    EXPECT_EQ(finder.GetFoundPath(99).GetPath(), QString());
    EXPECT_EQ(finder.GetFoundPath(4).GetFileName(), QStringLiteral("b.pdf"));
}

struct TextCase
{
    const char* name;
    QByteArray content;
    QString text;
    bool expected;
};

class ContainsText : public testing::TestWithParam<TextCase>
{};

// Each file is written in a fresh temporary folder and searched directly with FileContainsText, so
// no folder walk is involved.
TEST_P(ContainsText, FindsTheTextAnywhere)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/f.txt");
    writeFile(path, GetParam().content);
    CFileFinder finder;
    EXPECT_EQ(finder.FileContainsText(GetParam().text, path), GetParam().expected);
}

// Builds a buffer of total '-' bytes with text laid over it at offset, so a test can place the
// text across a chunk boundary.
QByteArray at(int offset, const QByteArray& text, int total = 1000)
{
    QByteArray data(total, '-');
    data.replace(offset, text.size(), text);
    return data;
}

// The cases point to 128-byte chunks. "needle" at 125 covers bytes 125 to 130 and so crosses 128,
// and at 994 it ends on the last byte of 1000. 200 q's from 250 cross both 256 and 384. The UTF-8
// text at 126 crosses 128. An empty text is never found.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContainsText,
    testing::Values(
        TextCase{"CaseIgnored", "The Quick fox", QStringLiteral("quick"), true},
        TextCase{"Absent", "The quick fox", QStringLiteral("slow"), false},
        TextCase{"EmptyText", "abc", QString(), false},
        TextCase{"AcrossChunks", at(125, "needle"), QStringLiteral("NEEDLE"), true},
        TextCase{"AtTheEnd", at(994, "needle"), QStringLiteral("needle"), true},
        TextCase{"LongTextAcrossChunks", at(250, QByteArray(200, 'q')), QString(200, QLatin1Char('Q')), true},
        // A text as long as the usual chunk must still be searched (and end).
        TextCase{"TextOfChunkLength", at(300, QByteArray(128, 'k')), QString(128, QLatin1Char('k')), true},
        TextCase{"TextOfChunkLengthAbsent", at(300, QByteArray(127, 'k')), QString(128, QLatin1Char('k')),
                 false},
        TextCase{"Chinese", at(126, QStringLiteral("沛澜文档").toUtf8()), QStringLiteral("沛澜文档"), true},
        TextCase{"LongerThanFile", "ab", QStringLiteral("abc"), false}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Both a missing file and a path that is a folder cannot be read as a file, and both give false.
TEST(FileContainsText, UnreadablePathsGiveFalse)
{
    QTemporaryDir dir;
    CFileFinder finder;
    EXPECT_FALSE(finder.FileContainsText(QStringLiteral("a"), dir.path() + QStringLiteral("/missing")));
    EXPECT_FALSE(finder.FileContainsText(QStringLiteral("a"), dir.path()));
}

// 128 × 25 bytes is 25 chunks, and "y" is never found, so every chunk is read; progress comes
// after the 10th and 20th chunks, giving 2 events.
TEST(FileContainsText, ReportsProgressEveryTenthChunk)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.txt");
    writeFile(path, QByteArray(128 * 25, 'z'));
    CFileFinder finder;
    int progress = 0;
    finder.SetCallback(
        [&](CFileFinder&, int event, void*) { progress += event == CFileFinder::TextSearchProgress; });
    EXPECT_FALSE(finder.FileContainsText(QStringLiteral("y"), path));
    EXPECT_EQ(progress, 2);
}

// A missing value, 0, a negative number or non-numeric text falls back to 50000; a number stored
// as text, such as "1200", is parsed.
TEST(FileCountLimit, ReadsMaximumfiles)
{
    struct Case
    {
        std::optional<QVariant> stored;
        int expected;
    };
    const Case cases[] = {
        {std::nullopt, 50000},  {QVariant(0), 50000},
        {QVariant(1200), 1200}, {QVariant(QStringLiteral("1200")), 1200},
        {QVariant(-5), 50000},  {QVariant(QStringLiteral("abc")), 50000},
    };
    for (const Case& c : cases) {
        LimitHost host(c.stored);
        EXPECT_EQ(FileCountLimit(host), c.expected);
    }
}

} // namespace
