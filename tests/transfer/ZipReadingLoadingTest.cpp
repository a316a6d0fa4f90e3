// Zip archives are read through libzip's side in a plugin loaded on the first import.
#include "PythonZip.h"
#include "transfer/ZipExtractor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Writes an archive with one ordinary entry and one whose name climbs above the folder, so both
// the listing and the extraction meet a name they must refuse.
bool makeZip(const QString& path)
{
    return WriteZipWithPython(path, QStringLiteral("z.writestr('notes/a.txt', 'alpha')\n"
                                                   "z.writestr('../evil.txt', 'x')"));
}

TEST(ZipReadingLoadingTest, ListsAndExtractsThroughTheLoadedReader)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("in.zip"));
    ASSERT_TRUE(makeZip(archive));
    QList<ZipEntryInfo> entries;
    ASSERT_TRUE(ReadZipEntries(archive, entries));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).relativePath, QStringLiteral("notes/a.txt"));
    // The "../evil.txt" entry is still listed, in archive order, and carries a fault instead of
    // being dropped.
    EXPECT_EQ(entries.at(1).fault, ZipEntryFault::UnsafeName);

    const QString folder = MakePrivateFolder(dir.path(), QStringLiteral("out-"));
    // An empty password is passed because neither entry is encrypted.
    const ZipExtraction extraction = ExtractZip(archive, {}, folder);
    EXPECT_TRUE(extraction.opened);
    ASSERT_EQ(extraction.files.size(), 1);
    QFile file(folder + QStringLiteral("/notes/a.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "alpha");
    // The refused entry lands in the skipped list, not on disk.
    ASSERT_EQ(extraction.skipped.size(), 1);

    // A missing archive fails to list and to open.
    EXPECT_FALSE(ReadZipEntries(dir.filePath(QStringLiteral("missing.zip")), entries));
    EXPECT_FALSE(ExtractZip(dir.filePath(QStringLiteral("missing.zip")), {}, folder).opened);
}

} // namespace
