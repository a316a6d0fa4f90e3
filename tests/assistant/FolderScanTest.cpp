/*
 * Tests the folder-scan helpers: FilterByExtensions against a table of path lists, and
 * CollectFolderFiles and DropFilesBeingWritten against real files in a temporary folder. The
 * fixture's write helper sets each file's modification time to a chosen age, and that age is what
 * DropFilesBeingWritten decides on.
 */
#include "Assistant/FolderScan.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One filter case: the paths given, the extensions to keep, and the paths expected to remain in
// their original order.
struct FilterCase
{
    const char* label;
    QStringList files;
    QStringList names;
    QStringList kept;
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.label;
}

class FilterByExtensionsTest : public ::testing::TestWithParam<FilterCase>
{};

// Filters a copy of the case's paths in place, so the comparison also checks that the order is
// kept.
TEST_P(FilterByExtensionsTest, KeepsTheFolderTypesInOrder)
{
    QStringList files = GetParam().files;
    FilterByExtensions(files, GetParam().names);
    EXPECT_EQ(files, GetParam().kept);
}

// The name generator turns each label into the test name, so every label must be unique and a
// valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterByExtensionsTest,
    ::testing::Values(
        FilterCase{"letterCase",
                   {"/w/X.PDF", "/w/a.pdf", "/w/b.Pdf", "/w/c.txt"},
                   {"pdf"},
                   {"/w/X.PDF", "/w/a.pdf", "/w/b.Pdf"}},
        FilterCase{"lastDotCounts", {"/w/a.tar.gz", "/w/b.gz.tar"}, {"gz"}, {"/w/a.tar.gz"}},
        FilterCase{"dotInFolderOnly", {"/w/v1.5/readme", "/w/v1.5/readme.5"}, {"5"}, {"/w/v1.5/readme.5"}},
        FilterCase{
            "noExtensionIsTheWholeName", {"/w/Makefile", "/w/makefile.txt"}, {"makefile"}, {"/w/Makefile"}},
        FilterCase{"noTypesKeepsNothing", {"/w/a.pdf"}, {}, {}},
        FilterCase{
            "severalTypes", {"/w/a.doc", "/w/b.pdf", "/w/c.xls"}, {"xls", "DOC"}, {"/w/a.doc", "/w/c.xls"}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.label); });

class FolderScanTest : public ::testing::Test
{
protected:
    // Writes one byte at the path under the temporary folder, creating missing subfolders, and
    // backdates its modification time by ageSeconds; a negative age puts the time in the future.
    QString write(const QString& relative, qint64 ageSeconds)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush(); // a later flush would stamp the time anew
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds),
                         QFileDevice::FileModificationTime);
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(FolderScanTest, CollectsFilesNotFolders)
{
    const QString top = write(QStringLiteral("a.txt"), 60);
    const QString nested = write(QStringLiteral("sub/deeper/b.txt"), 60);
    // Not paused, so the walk runs to the end.
    const std::atomic_bool pause{false};

    QStringList all;
    // With subfolders included, both files come back; both lists are sorted because the test does
    // not depend on listing order.
    ASSERT_TRUE(CollectFolderFiles(m_dir.path(), true, all, pause));
    all.sort();
    QStringList expected{top, nested};
    expected.sort();
    EXPECT_EQ(all, expected);

    QStringList flat;
    // Without subfolders, only the top-level file is collected.
    CollectFolderFiles(m_dir.path(), false, flat, pause);
    EXPECT_EQ(flat, QStringList{top});
}

TEST_F(FolderScanTest, PauseEndsTheSearch)
{
    for (int i = 0; i < 20; ++i)
        write(QStringLiteral("f%1.txt").arg(i), 60);
    const std::atomic_bool pause{true};
    QStringList files;
    CollectFolderFiles(m_dir.path(), true, files, pause);
    // The pause flag is already set, so the walk may stop after at most one file.
    EXPECT_LE(files.size(), 1);
}

TEST_F(FolderScanTest, FilesModifiedJustNowWait)
{
    const QString settled = write(QStringLiteral("old.txt"), 60);
    const QString fresh = write(QStringLiteral("new.txt"), 0);
    const QString future = write(QStringLiteral("future.txt"), -3600);
    // gone.txt is never written, so the list also holds a path that does not exist.
    QStringList files{settled, fresh, future, m_dir.filePath(QStringLiteral("gone.txt"))};
    DropFilesBeingWritten(files);
    // The file modified 0 seconds ago and the missing path are dropped; the one an hour in the
    // future is kept, and the order is unchanged.
    EXPECT_EQ(files, (QStringList{settled, future}));
}

} // namespace
