/*
 * Checks how one source file is copied into a repository folder. CopyIntoRepository takes the
 * source and a callback that gives candidate target paths, and returns the path it wrote or an
 * empty string. The tests expect it to keep content and modification time, to pass over a name
 * that is already taken, and to leave no file when the copy fails. CopyIntoRepositoryPending
 * writes to a dot-named temporary beside the final name, working through folders opened once, and
 * FinishRepositoryCopy moves that temporary into place once. Further cases fix the temporary's
 * naming and how an OpenFolder turns paths into names relative to its descriptor.
 */
#include "store/intake/RepositoryCopy.h"

#include "store/files/FileAttributes.h"
#include "store/files/FindData.h"

#include "IntakeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary directory that holds a small source file and an empty repo
// folder beneath it.
class RepositoryCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        source = dir.filePath(QStringLiteral("a.pdf"));
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // These exact bytes are compared after each copy, so a change here must also be made in
        // the expectations below.
        file.write("%PDF-1.4 content");
        file.close();
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("repo"))));
    }
    // Builds a path inside the repo folder. The name is read as UTF-8, so non-ASCII candidate
    // names keep their characters.
    QString repo(const char* name) const
    {
        return dir.filePath(QStringLiteral("repo/") + QString::fromUtf8(name));
    }
    QTemporaryDir dir;
    QString source;
};

TEST_F(RepositoryCopyTest, CopiesContentAndModificationTime)
{
    // The callback gives only one name, and that name is free, so it is both the target and the
    // result.
    const QString target = CopyIntoRepository(source, [&] { return repo("000001_a.pdf"); });
    ASSERT_EQ(target, repo("000001_a.pdf"));
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("%PDF-1.4 content"));
    // Equal times show that the copy carries the source's modification time, not the time the copy
    // was made.
    EXPECT_EQ(QFileInfo(target).lastModified(), QFileInfo(source).lastModified());
}

// A name taken by someone else in the meantime is never overwritten.
TEST_F(RepositoryCopyTest, ATakenNameMovesOnToTheNextCandidate)
{
    // Stands in for a file that another process created under the first candidate name before the
    // copy ran.
    QFile taken(repo("000001_a.pdf"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("other process");
    taken.close();
    int calls = 0;
    // The first call gives the taken name and every later call gives the (1) name. A result of the
    // second name shows the callback is asked again once a candidate already exists.
    const QString target = CopyIntoRepository(
        source, [&] { return ++calls == 1 ? repo("000001_a.pdf") : repo("000001_a(1).pdf"); });
    EXPECT_EQ(target, repo("000001_a(1).pdf"));
    // Reopening the taken file shows that its bytes were not replaced.
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), QByteArray("other process"));
}

TEST_F(RepositoryCopyTest, AFailedCopyLeavesNothing)
{
    {
        // While readOnly lives, the repo folder cannot be written. Its scope ends before the
        // existence check, so the check sees the folder as the failure left it.
        ReadOnlyFolder readOnly(dir.filePath(QStringLiteral("repo")));
        EXPECT_TRUE(CopyIntoRepository(source, [&] { return repo("000001_a.pdf"); }).isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(repo("000001_a.pdf")));
    // A source that does not exist gives an empty result and creates no target.
    EXPECT_TRUE(CopyIntoRepository(dir.filePath(QStringLiteral("missing.pdf")), [&] {
                    return repo("000002_missing.pdf");
                }).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(repo("000002_missing.pdf")));
    // A callback that gives an empty name leaves no target, so the call returns empty.
    EXPECT_TRUE(CopyIntoRepository(source, [] { return QString(); }).isEmpty());
}

// A run names its files relative to the folders it opened once; the copy still appears under its
// final name only when it is finished.
TEST_F(RepositoryCopyTest, CopiesThroughOpenFolders)
{
    // The source's folder is opened once from the source path, and the lock holds the repo folder
    // open. Both are handed to the copy so that names are taken relative to them.
    OpenFolder sourceFolder;
    sourceFolder.openFolderOf(source);
    RepositoryFolderLock lock(dir.filePath(QStringLiteral("repo")));
    ASSERT_TRUE(lock.locked());
    WIN32_FIND_DATAW copied;
    const PendingCopy copy = CopyIntoRepositoryPending(
        source, [&] { return repo("000001_a.pdf"); }, &sourceFolder, &lock.folder(), &copied);
    ASSERT_FALSE(copy.isNull());
    // Before finishing, only the temporary exists. Its name is the final name with a .pellam-part-
    // prefix, in the same folder.
    EXPECT_EQ(copy.temporary, repo(".pellam-part-000001_a.pdf"));
    EXPECT_TRUE(QFileInfo::exists(copy.temporary));
    EXPECT_FALSE(QFileInfo::exists(copy.path));

    // Finishing moves the temporary to copy.path, and afterwards only the final name remains.
    ASSERT_TRUE(FinishRepositoryCopy(copy));
    EXPECT_FALSE(QFileInfo::exists(copy.temporary));
    // What the row is filled from is what a later look at the finished copy reads: its final
    // name, not hidden for the temporary's leading dot.
    WIN32_FIND_DATAW expected;
    ASSERT_TRUE(ReadFindData(copy.path, expected));
    // copied was filled when the copy was made. Matching its bytes against a fresh read of the
    // final file, and finding the hidden bit clear, shows it describes the final name and not the
    // dot-named temporary.
    EXPECT_EQ(FindDataToBytes(copied), FindDataToBytes(expected));
    EXPECT_EQ(copied.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    QFile finished(copy.path);
    ASSERT_TRUE(finished.open(QIODevice::ReadOnly));
    EXPECT_EQ(finished.readAll(), QByteArray("%PDF-1.4 content"));
    EXPECT_EQ(QFileInfo(copy.path).lastModified(), QFileInfo(source).lastModified());
    EXPECT_FALSE(FinishRepositoryCopy(copy)) << "a finished copy is never finished again";
}

// Only the last path component gets the prefix, and the directory part is kept as written. For
// /c.txt the directory is /, and adding a separator gives //.pellam-part-c.txt. A bare c.txt gets
// ./ in front.
TEST(RepositoryCopyNames, TheTemporaryLiesBesideTheFinalName)
{
    struct Case
    {
        const char* path;
        const char* temporary;
    };
    const Case cases[] = {
        {"/r/000001_a.pdf", "/r/.pellam-part-000001_a.pdf"},
        {"/r/000001_a(1).tar.gz", "/r/.pellam-part-000001_a(1).tar.gz"},
        {"/r/年报/000002_年报 2010.pdf", "/r/年报/.pellam-part-000002_年报 2010.pdf"},
        {"/a/b//c.txt", "/a/b//.pellam-part-c.txt"},
        {"/c.txt", "//.pellam-part-c.txt"},
        {"c.txt", "./.pellam-part-c.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TemporaryCopyName(QString::fromUtf8(c.path)), QString::fromUtf8(c.temporary)) << c.path;
        // Every generated temporary name must be recognised by IsTemporaryCopyName, which the
        // import tests use to show no half copy remains.
        EXPECT_TRUE(IsTemporaryCopyName(QFileInfo(QString::fromUtf8(c.temporary)).fileName()));
    }
}

// nameOf and descriptorFor go together. A path directly inside the open folder becomes its bare
// name with the folder's descriptor. Anything else stays whole with AT_FDCWD, so *at calls resolve
// it as an ordinary path.
TEST_F(RepositoryCopyTest, AnOpenFolderNamesOnlyItsOwnFiles)
{
    OpenFolder folder;
    EXPECT_EQ(folder.nameOf(repo("a.pdf")), repo("a.pdf")) << "nothing open: whole paths";
    ASSERT_TRUE(folder.open(dir.filePath(QStringLiteral("repo"))));
    EXPECT_EQ(folder.nameOf(repo("a.pdf")), QStringLiteral("a.pdf"));
    EXPECT_EQ(folder.descriptorFor(repo("a.pdf")), folder.descriptor());
    // A relative path is never taken relative to the open folder.
    for (const QString& elsewhere : {repo("sub/a.pdf"), source, repo(""), QStringLiteral("a.pdf")}) {
        EXPECT_EQ(folder.nameOf(elsewhere), elsewhere);
        EXPECT_EQ(folder.descriptorFor(elsewhere), AT_FDCWD) << elsewhere.toStdString();
    }
    // Opening a missing folder fails and also drops the folder opened before, since whole paths
    // come back again afterwards.
    EXPECT_FALSE(folder.open(dir.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(folder.nameOf(repo("a.pdf")), repo("a.pdf"));
}

} // namespace
