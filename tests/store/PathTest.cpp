/*
 * Checks how CPath splits a path into drive, folder, title and extension and joins them back, and
 * how the trailing separator helpers behave. A table-driven test parses each text and compares
 * every part, the rebuilt path and the given text; smaller tests cover dotted extensions, parsing
 * again on the same object, long paths and adding or removing a final "/".
 */
#include "store/files/Path.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    const char* text;
    const char* dir;
    const char* title;
    const char* extension;
    bool relative;
    // GetPath and GetPathText must both equal this, and so must GetDriveDir plus GetFileName.
    const char* path; // what GetPath puts together again
};

const ParseCase kParseCases[] = {
    {"\"/docs/report.final.pdf\"", "/docs/", "report.final", "pdf", false, "/docs/report.final.pdf"},
    {"/docs/report.final.pdf", "/docs/", "report.final", "pdf", false, "/docs/report.final.pdf"},
    {"docs/a.txt", "docs/", "a", "txt", true, "docs/a.txt"},
    {"/docs/a.txt", "/docs/", "a", "txt", false, "/docs/a.txt"},
    {"a.txt", "", "a", "txt", false, "a.txt"},
    {"/home/u/.profile", "/home/u/", ".profile", "", false, "/home/u/.profile"},
    {"/home/u/notes.", "/home/u/", "notes.", "", false, "/home/u/notes."},
    {"/home/u/a..b", "/home/u/", "a.", "b", false, "/home/u/a..b"},
    {"/docs/", "/docs/", "", "", false, "/docs/"},
    {"back\\slash.txt", "", "back\\slash", "txt", false, "back\\slash.txt"},
    {"/目录/报告.PDF", "/目录/", "报告", "PDF", false, "/目录/报告.PDF"},
    {"\"\"", "", "", "", false, ""},
    {"", "", "", "", false, ""},
};

class PathParse : public testing::TestWithParam<ParseCase>
{};

TEST_P(PathParse, SplitsAndJoins)
{
    const ParseCase& c = GetParam();
    CPath path(QString::fromUtf8(c.text));
    // No path in the cases has a drive part, so it is always empty.
    EXPECT_EQ(path.GetDrive(), QString());
    EXPECT_EQ(path.GetDir(), QString::fromUtf8(c.dir));
    EXPECT_EQ(path.GetFileTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(path.GetExtension(), QString::fromUtf8(c.extension));
    EXPECT_EQ(path.IsRelative(), c.relative);
    EXPECT_EQ(path.GetPath(), QString::fromUtf8(c.path));
    EXPECT_EQ(path.GetPathText(), QString::fromUtf8(c.path));
    EXPECT_EQ(path.GetDriveDir() + path.GetFileName(), path.GetPath());
    EXPECT_EQ(path.GivenText(), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(Cases, PathParse, testing::ValuesIn(kParseCases));

TEST(Path, DotExtensionIsEmptyWithoutExtension)
{
    EXPECT_EQ(CPath(QStringLiteral("/a/b.pdf")).GetDotExtension(), QStringLiteral(".pdf"));
    EXPECT_EQ(CPath(QStringLiteral("/a/b")).GetDotExtension(), QString());
    EXPECT_EQ(CPath(QStringLiteral("/a/b.pdf")).GetFileName(), QStringLiteral("b.pdf"));
}

TEST(Path, ParseAgainForgetsTheFormerParts)
{
    CPath path(QStringLiteral("dir/a.txt"));
    // Every part of "dir/a.txt" is replaced, including the relative flag.
    path.Parse(QStringLiteral("/b"));
    EXPECT_EQ(path.GetDir(), QStringLiteral("/"));
    EXPECT_EQ(path.GetFileTitle(), QStringLiteral("b"));
    EXPECT_EQ(path.GetExtension(), QString());
    EXPECT_FALSE(path.IsRelative());
}

TEST(Path, NothingIsCutFromLongPaths)
{
    const QString longName = QString(300, QLatin1Char('n'));
    // A 400-character folder and a 300-character title are kept whole.
    const QString text = QStringLiteral("/") + QString(400, QLatin1Char('d')) + QStringLiteral("/") +
                         longName + QStringLiteral(".pdf");
    CPath path(text);
    EXPECT_EQ(path.GetPath(), text);
    EXPECT_EQ(path.GetFileTitle(), longName);
}

struct SeparatorCase
{
    const char* text;
    const char* added;
    const char* removed;
};

TEST(Path, TrailingSeparatorHelpers)
{
    // Adding a separator appends "/" unless the text already ends in "/" (a final backslash does
    // not count), and leaves empty text empty; removing drops one final "/" only, so "/x//"
    // becomes "/x/" and "/" becomes empty.
    const SeparatorCase cases[] = {
        {"", "", ""},
        {"/x", "/x/", "/x"},
        {"/x/", "/x/", "/x"},
        {"/x//", "/x//", "/x/"},
        {"C:\\x/", "C:\\x/", "C:\\x"},
        {"x\\", "x\\/", "x\\"},
        {"/", "/", ""},
    };
    for (const SeparatorCase& c : cases) {
        EXPECT_EQ(AddTrailingBackslash(QString::fromUtf8(c.text)), QString::fromUtf8(c.added)) << c.text;
        EXPECT_EQ(RemoveTrailingBackslash(QString::fromUtf8(c.text)), QString::fromUtf8(c.removed)) << c.text;
    }
}

} // namespace
