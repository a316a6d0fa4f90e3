#include "store/tables/UnchangedFiles.h"

#include "store/intake/FilesIntake.h"
#include "store/intake/RepositoryImport.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TFiles.h"

#include "IntakeFixture.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

class UnchangedFilesTest : public IntakeFixture
{
protected:
    // A file at rest: written an hour ago.
    QString makeOld(const QString& name, const QByteArray& content = "text")
    {
        const QString path = make(name, content);
        setModified(path, -3600);
        return path;
    }
    static void setModified(const QString& path, int secondsFromNow)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(secondsFromNow),
                                     QFileDevice::FileModificationTime));
    }
    QStringList kept(bool sources, QStringList paths)
    {
        DropUnchangedFiles(library.db(), sources, paths);
        return paths;
    }
};

// By reference: only a file whose first row holds its size, times and attributes, with no missing
// flag, is left out; each change below brings it back.
TEST_F(UnchangedFilesTest, FilesByReferenceComeBackWhenAnythingTheRowHoldsChanged)
{
    struct Case
    {
        const char* what;
        std::function<void(CLibraryDatabase& db, const QString& path)> change;
        bool keptAfter;
    };
    const Case cases[] = {
        {"unchanged", [](CLibraryDatabase&, const QString&) {}, false},
        {"grown",
         [](CLibraryDatabase&, const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("more");
         },
         true},
        {"touched", [](CLibraryDatabase&, const QString& path) { setModified(path, -60); }, true},
        {"made read-only",
         [](CLibraryDatabase&, const QString& path) { QFile::setPermissions(path, QFileDevice::ReadOwner); },
         true},
        {"row marked missing",
         [](CLibraryDatabase& db, const QString& path) {
             StoreTest::Execute(db,
                                QStringLiteral("update Files set TarnFlags = 1 where Path = '%1'").arg(path));
         },
         true},
        {"row gone",
         [](CLibraryDatabase& db, const QString& path) {
             StoreTest::Execute(db, QStringLiteral("delete from Files where Path = '%1'").arg(path));
         },
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = makeOld(QStringLiteral("file%1.txt").arg(n++));
        CTFiles table(&context);
        ASSERT_EQ(AddFiles(table, nullptr, {path}), 1) << c.what;
        c.change(library.db(), path);
        // Whoever may write any file (root) sees no read-only bit, and neither does the intake.
        const bool expected =
            QByteArray(c.what) == "made read-only" ? !QFileInfo(path).isWritable() : c.keptAfter;
        EXPECT_EQ(kept(false, {path}).size(), expected ? 1 : 0) << c.what;
    }
    // Files the library does not hold, and a path held only in other letter case, stay.
    const QString fresh = makeOld(QStringLiteral("new.txt"));
    const QString upper = makeOld(QStringLiteral("UPPER.txt"));
    StoreTest::Execute(library.db(), QStringLiteral("update Files set Path = '%1' where idFile = 1")
                                         .arg(files.filePath(QStringLiteral("upper.txt"))));
    EXPECT_EQ(kept(false, {fresh, upper}), (QStringList{fresh, upper}));
}

TEST_F(UnchangedFilesTest, LinksAndLinkEntriesAlwaysGoToTheIntake)
{
    const QString target = makeOld(QStringLiteral("target.txt"));
    const QString link = files.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(target, link));
    const QString entry = makeOld(QStringLiteral("entry.desktop"), "[Desktop Entry]\nType=Application\n");
    CTFiles table(&context);
    ASSERT_EQ(AddFiles(table, nullptr, {target, entry}), 2);
    // The link's own path as a row, as another program might have stored it.
    StoreTest::Execute(library.db(),
                       QStringLiteral("update Files set Path = '%1' where idFile = 1").arg(link));
    EXPECT_EQ(kept(false, {link, entry}), (QStringList{link, entry}));
}

// Imported sources: left out while a record of their creation time names a file still held.
TEST_F(UnchangedFilesTest, ImportedSourcesComeBackOnceTheirFileIsGone)
{
    context.repositoryFlag = 1;
    RepositoryInfo info;
    info.context = &context;
    info.SetFolder(library.home().dataFolder() + QStringLiteral("Repository/test/"));
    const QString a = makeOld(QStringLiteral("a.txt"));
    const QString b = makeOld(QStringLiteral("b.txt"));
    const QString c = makeOld(QStringLiteral("c.txt"));
    ASSERT_EQ(ImportFilesToRepository({a, b}, nullptr, info, true), 2);
    EXPECT_EQ(kept(true, {a, b, c}), QStringList{c});

    StoreTest::Execute(
        library.db(),
        QStringLiteral("update AddedFiles set CreatedLo = CreatedLo + 1 where FileName = '%1'").arg(b));
    CTFiles record(&context);
    ASSERT_TRUE(record.DeleteByID(1));
    EXPECT_EQ(kept(true, {a, b, c}), (QStringList{a, b, c}));
}

// One run that lists a source twice imports it once, also while the run holds the write lock.
TEST_F(UnchangedFilesTest, ASourceListedTwiceInOneRunIsImportedOnce)
{
    context.repositoryFlag = 0;
    RepositoryInfo info;
    info.context = &context;
    QStringList sources;
    for (int i = 0; i < 3; ++i)
        sources << makeOld(QStringLiteral("s%1.txt").arg(i));
    sources << sources;
    EXPECT_EQ(ImportFilesToRepository(sources, nullptr, info, true), 3);
    EXPECT_EQ(count(QStringLiteral("Files")), 3);
    EXPECT_EQ(count(QStringLiteral("AddedFiles")), 3);
}

} // namespace
