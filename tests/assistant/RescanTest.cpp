// Rescans of a watched folder: files the library holds as they are now never reach the intake;
// changed and new files do, and are stored as before.

#include "Assistant/ScanEnvironment.h"
#include "Assistant/WatchedFolderEntry.h"
#include "propertyreaders/DocumentPropertyAccess.h"

#include "FileTreeSupport.h"
#include "StoreTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One rescan case: the library mode, a change applied to the folder after the first scan, the
// count the second scan must report, and the rows expected afterwards.
struct RescanCase
{
    const char* label;
    int mode;
    std::function<QStringList(const QString& folder)> change; // returns the files the intake must get
    int added;
    QStringList rows; // Name|SizeLo of every row after the rescan, by id
};

class RescanTest : public ::testing::TestWithParam<RescanCase>
{
protected:
    DocumentPropertyAccess properties;
};

// The first scan must add all three files; its intake calls are then cleared so that only the
// second scan's calls are compared.
TEST_P(RescanTest, OnlyNewAndChangedFilesReachTheIntake)
{
    const RescanCase& c = GetParam();
    StoreTest::TempLibrary library;
    ASSERT_TRUE(library.open());
    QTemporaryDir dir;
    // Names that once broke statements made of their text.
    const QString folder = dir.filePath(QStringLiteral("in 100%"));
    QDir().mkpath(folder + QStringLiteral("/sub"));
    for (const char* name : {"a%1.txt", "b%2C.txt", "sub/c%3A.txt"})
        TestFiles::WriteSettled(folder + QLatin1Char('/') + QLatin1String(name), "one");

    CTWatchedFolder_Entry entry;
    entry.mode = c.mode;
    entry.lib = library.path();
    entry.path = folder;
    // Subfolders are included, which brings sub/c%3A.txt in and makes the first scan's count 3.
    entry.includeSubfolders = 1;
    entry.allFileType = true;
    ScanEnvironment environment;
    environment.pause = false;
    environment.properties = &properties;
    QList<QStringList> given;
    // Records each list of paths handed to the intake, one entry per call.
    environment.intakeGiven = [&given](const QStringList& paths) { given << paths; };
    ASSERT_EQ(entry.ScanFolder(environment), 3);
    given.clear();

    QStringList expected = c.change(folder);
    const int added = entry.ScanFolder(environment);
    EXPECT_EQ(added, c.added);
    // When nothing is expected, the intake must not be called at all, not even with an empty list;
    // the message prints the first call's paths.
    if (expected.isEmpty())
        EXPECT_TRUE(given.isEmpty()) << given.value(0).join(QLatin1Char(' ')).toStdString();
    else
        EXPECT_EQ(given, QList<QStringList>{expected});
    // Each row's size is the byte length of its content: "one" is 3, "longer" 6 and "four" 4; the
    // rows are ordered by id, so the subfolder file comes first.
    EXPECT_EQ(
        StoreTest::QueryRows(library.db(), QStringLiteral("select Name, SizeLo from Files order by idFile")),
        c.rows);
}

// Turns UTF-8 literals into the expected row list.
QStringList rows(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

QStringList nothing(const QString&)
{
    return {};
}

// Rewrites b%2C.txt from 3 to 6 bytes and expects that file, and only it, at the intake.
QStringList grow(const QString& folder)
{
    const QString path = folder + QStringLiteral("/b%2C.txt");
    TestFiles::WriteSettled(path, "longer");
    return {path};
}

// Adds a fourth file of 4 bytes, which the intake must get and which adds a row.
QStringList addOne(const QString& folder)
{
    const QString path = folder + QStringLiteral("/d.txt");
    TestFiles::WriteSettled(path, "four");
    return {path};
}

// Deletes a file; nothing reaches the intake, and the table shows that file's row is left as it
// was.
QStringList removeOne(const QString& folder)
{
    QFile::remove(folder + QStringLiteral("/a%1.txt"));
    return {};
}

// The added count is 1 only where a new file appears; a changed file keeps its row count
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    BothModes, RescanTest,
    ::testing::Values(
        RescanCase{"directUnchanged", 0, nothing, 0, rows({"c%3A.txt|3", "a%1.txt|3", "b%2C.txt|3"})},
        // The changed row is stored again in place: same id, new size.
        RescanCase{"directChanged", 0, grow, 0, rows({"c%3A.txt|3", "a%1.txt|3", "b%2C.txt|6"})},
        RescanCase{"directNew", 0, addOne, 1, rows({"c%3A.txt|3", "a%1.txt|3", "b%2C.txt|3", "d.txt|4"})},
        RescanCase{"directRemoved", 0, removeOne, 0, rows({"c%3A.txt|3", "a%1.txt|3", "b%2C.txt|3"})},
        RescanCase{"repositoryUnchanged", 1, nothing, 0, rows({"c%3A.txt|3", "a%1.txt|3", "b%2C.txt|3"})},
        // A source counts as imported while its creation time is unchanged.
        RescanCase{"repositoryChanged", 1,
                   [](const QString& f) {
                       grow(f);
                       return QStringList();
                   },
                   0, rows({"c%3A.txt|3", "a%1.txt|3", "b%2C.txt|3"})},
        RescanCase{"repositoryNew", 1, addOne, 1, rows({"c%3A.txt|3", "a%1.txt|3", "b%2C.txt|3", "d.txt|4"})},
        RescanCase{"repositoryRemoved", 1, removeOne, 0, rows({"c%3A.txt|3", "a%1.txt|3", "b%2C.txt|3"})}),
    [](const ::testing::TestParamInfo<RescanCase>& info) { return std::string(info.param.label); });

} // namespace
