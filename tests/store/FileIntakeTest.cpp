/*
 * Tests how files enter a library: AddFiles and ReimportFile over a CTFiles record bound to the
 * fixture's context, and FileIntake::addInPlace for unattended runs. Each test makes files on disk
 * with the fixture, runs an intake, then checks the Files, Files_has_Tags and
 * Collections_has_Files tables with SQL whose rows come back with their columns joined by "|". The
 * test host records the questions, messages and progress ranges it receives. Failures are forced
 * by a second SQLite connection holding an exclusive lock, or by triggers that abort inserts on
 * Files.
 */
#include "store/intake/FileIntake.h"
#include "StoreTestSupport.h"
#include "store/intake/AddFileOptions.h"
#include "store/intake/FilesIntake.h"
#include "store/properties/IDocumentPropertyAccess.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/SetInfo.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TFiles.h"

#include "IntakeFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <QSet>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

class FileIntakeTest : public IntakeFixture
{
protected:
    // The given.tags flag must be set together with the text, or the tags are not applied.
    static AddFileOptions withTags(const QString& tags)
    {
        AddFileOptions options;
        options.texts.given.tags = true;
        options.texts.tags = tags;
        return options;
    }
    // A new CTFiles record over the shared context is made for each call; null ids or options are
    // passed through unchanged.
    int addFiles(const QStringList& paths, QList<int>* ids = nullptr, const AddFileOptions* options = nullptr)
    {
        CTFiles record(&context);
        return AddFiles(record, ids, paths, options);
    }
};

TEST_F(FileIntakeTest, AddsFilesWhereTheyLieOnceEach)
{
    const QString a = make(QStringLiteral("a.txt"), "12345");
    const QString b = make(QStringLiteral("sub/b.txt"));
    QList<int> ids;
    // The list {a, b, a} adds two rows, but ids has one entry per input, and the repeated path
    // gets the same id as before.
    EXPECT_EQ(addFiles({a, b, a}, &ids), 2);
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(ids[0], ids[2]);
    // SizeLo is the byte count: 5 for "12345", and 4 for the default content "text".
    EXPECT_EQ(rows(QStringLiteral("select Path, Name, SizeLo, TarnFlags from Files order by idFile")),
              (QStringList{a + QStringLiteral("|a.txt|5|0"), b + QStringLiteral("|b.txt|4|0")}));
    // A single progress range of 3 is given, the number of paths passed, duplicate included.
    EXPECT_EQ(host.progressRanges, QList<int>{3});

    QList<int> again;
    // Paths already stored add nothing, yet their existing ids are still returned in input order.
    EXPECT_EQ(addFiles({a, b}, &again), 0);
    EXPECT_EQ(again, (QList<int>{ids[0], ids[1]}));
    EXPECT_EQ(count(QStringLiteral("Files")), 2);
}

// A duplicate is only the very same path: wildcards, quotes and letter case are taken literally.
TEST_F(FileIntakeTest, PathsAreComparedExactly)
{
    // "a_b" and "a%b" would match other names under SQL LIKE wildcards, "it's" holds a quote, and
    // "Report"/"report" differ only in case; each must still get its own row.
    const QStringList names = {QStringLiteral("axb.txt"),    QStringLiteral("a_b.txt"),
                               QStringLiteral("a%b.txt"),    QStringLiteral("it's.txt"),
                               QStringLiteral("Report.txt"), QStringLiteral("report.txt")};
    QStringList paths;
    for (const QString& name : names)
        paths << make(name);
    QList<int> ids;
    EXPECT_EQ(addFiles(paths, &ids), int(names.size()));
    EXPECT_EQ(count(QStringLiteral("Files")), int(names.size()));
    EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), names.size());
    CTFiles lookup(&context);
    EXPECT_EQ(lookup.FindIDByPath(paths[3]), ids[3]);
    EXPECT_EQ(addFiles(paths), 0);
}

TEST_F(FileIntakeTest, GivenPropertiesTrimmedTagsAndCollection)
{
    const QString a = make(QStringLiteral("a.txt"));
    StoreTest::Execute(library.db(),
                       QStringLiteral("insert into Collections values (NULL, 'Mine', NULL, -1)"));
    // The new collection's id is read back because the insert leaves it to SQLite.
    const int collection =
        StoreTest::QueryInt(library.db(), QStringLiteral("select max(idCollection) from Collections"));
    AddFileOptions options;
    options.texts.given.title = true;
    options.texts.title = QStringLiteral("Given title");
    options.texts.given.tags = true;
    // Tags are split on ";" and trimmed, empty parts are dropped and the repeated "alpha" is kept
    // once, leaving alpha and beta.
    options.texts.tags = QStringLiteral(" alpha ; beta;;alpha; ");
    // Worked through: the stored value minus the offset of 1 gives the collection id, so the file
    // is linked to the collection created above.
    options.collectionValue = collection + 1;
    options.collectionOffset = 1;
    QList<int> ids;
    ASSERT_EQ(addFiles({a}, &ids, &options), 1);
    EXPECT_EQ(rows(QStringLiteral("select Title from Files")), QStringList{QStringLiteral("Given title")});
    EXPECT_EQ(rows(QStringLiteral("select Tags.Name from Tags, Files_has_Tags where idTag = Tags_idTag and "
                                  "Files_idFile = %1 order by Tags.Name")
                       .arg(ids[0])),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
    EXPECT_EQ(
        rows(QStringLiteral("select Collections_idCollection, Files_idFile from Collections_has_Files")),
        QStringList{QStringLiteral("%1|%2").arg(collection).arg(ids[0])});
    // The text file itself is never written into.
    QFile file(a);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("text"));
}

// Another program holding the library's write lock makes the insert busy: the file is not counted
// and nothing is linked to a row that does not exist.
TEST_F(FileIntakeTest, ABusyLibraryAddsNothingAndLinksNothing)
{
    const QString a = make(QStringLiteral("a.txt"));
    // The short busy timeout makes the blocked insert fail after 50 ms instead of waiting on the
    // other connection.
    library.db().db().setBusyTimeout(50);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(library.path()).constData(), &other), SQLITE_OK);
    // The second connection's exclusive transaction blocks writes from the library's connection
    // until it rolls back.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    AddFileOptions options = withTags(QStringLiteral("t"));
    options.collectionValue = 2;
    options.collectionOffset = 1;
    QList<int> ids;
    EXPECT_EQ(addFiles({a}, &ids, &options), 0);
    EXPECT_TRUE(ids.isEmpty());
    // The failure reaches the user as one message, and no id is returned for the file that was not
    // stored.
    EXPECT_EQ(host.messages.size(), 1);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(count(QStringLiteral("Files")), 0);
    EXPECT_EQ(count(QStringLiteral("Files_has_Tags")), 0);
    EXPECT_EQ(count(QStringLiteral("Collections_has_Files")), 0);
    // Once the lock is released the same call succeeds, and the tag link points at the new row's
    // id.
    EXPECT_EQ(addFiles({a}, &ids, &options), 1);
    EXPECT_EQ(rows(QStringLiteral("select Files_idFile from Files_has_Tags")),
              QStringList{QString::number(ids[0])});
}

// A file the database refuses does not end the run; the others are added and the user is told.
TEST_F(FileIntakeTest, OneFailingFileDoesNotStopTheRest)
{
    const QString a = make(QStringLiteral("a.txt"));
    const QString bad = make(QStringLiteral("bad.txt"));
    const QString c = make(QStringLiteral("c.txt"));
    // RunScript returns an empty string on success; the trigger aborts only the insert of bad.txt.
    ASSERT_EQ(
        StoreTest::RunScript(library.db(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Files "
                                                          "WHEN NEW.Name = 'bad.txt' BEGIN "
                                                          "SELECT RAISE(ABORT, 'refused'); END;")),
        QString());
    EXPECT_EQ(addFiles({a, bad, c}), 2);
    EXPECT_EQ(rows(QStringLiteral("select Name from Files order by idFile")),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
    ASSERT_EQ(host.messages.size(), 1);
    // The message is checked only for the digit 1, one file having been refused.
    EXPECT_TRUE(host.messages[0].contains(QLatin1Char('1')));
}

TEST_F(FileIntakeTest, LibraryFilesAreAskedAboutAndLinksFollowed)
{
    const QString lib = make(QStringLiteral("other.twk"));
    const QString upper = make(QStringLiteral("OTHER.TWK"));
    host.answer = IStoreHost::Cancel;
    // With Cancel, one question is asked for the two names that differ only in case, and one file
    // is added; the later Ok call still adding other.twk shows that Cancel skipped it.
    EXPECT_EQ(addFiles({lib, upper}), 1);
    EXPECT_EQ(host.questions.size(), 1);
    host.answer = IStoreHost::Ok;
    EXPECT_EQ(addFiles({lib}), 1);

    const QString target = make(QStringLiteral("target.txt"));
    const QString link = files.filePath(QStringLiteral("link.txt"));
    const QString broken = files.filePath(QStringLiteral("broken.txt"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(QFile::link(files.filePath(QStringLiteral("gone.txt")), broken));
    QList<int> ids;
    // A link is stored under its target's path, while a link whose target is gone is stored under
    // its own path.
    EXPECT_EQ(addFiles({link, broken}, &ids), 2);
    EXPECT_EQ(rows(QStringLiteral("select Path from Files where idFile in (%1, %2) order by idFile")
                       .arg(ids[0])
                       .arg(ids[1])),
              (QStringList{target, broken}));
}

TEST_F(FileIntakeTest, ReimportKeepsCollectionsAndTagsUnderTheNewId)
{
    const QString a = make(QStringLiteral("a.txt"));
    AddFileOptions options = withTags(QStringLiteral("kept"));
    options.collectionValue = 2;
    options.collectionOffset = 1;
    QList<int> ids;
    ASSERT_EQ(addFiles({a}, &ids, &options), 1);
    const int oldId = ids[0];
    IntakeTest::writeFile(a, "changed content");

    CTFiles record(&context);
    QList<int> newIds;
    // The file's row is replaced by a new one; SizeLo 15 is the length of "changed content".
    ASSERT_EQ(ReimportFile(record, {a}, &newIds), 1);
    ASSERT_EQ(newIds.size(), 1);
    EXPECT_NE(newIds[0], oldId);
    EXPECT_EQ(rows(QStringLiteral("select idFile, SizeLo from Files")),
              QStringList{QStringLiteral("%1|15").arg(newIds[0])});
    // Tag and collection links are moved to the new id, so nothing still points at the old row.
    EXPECT_EQ(rows(QStringLiteral("select Files_idFile from Files_has_Tags")),
              QStringList{QString::number(newIds[0])});
    EXPECT_EQ(rows(QStringLiteral("select Files_idFile from Collections_has_Files")),
              QStringList{QString::number(newIds[0])});
}

// The PDF window of a repository library shows the file's working copy: saving it is no new file.
TEST_F(FileIntakeTest, AReimportedWorkingCopyAddsNoRowOfItsOwn)
{
    const QString stored = make(QStringLiteral("repository/000001_a.txt"));
    QList<int> ids;
    ASSERT_EQ(addFiles({stored}, &ids), 1);
    // SetLibrarySetting returns 1 when the workspace setting is written.
    ASSERT_EQ(SetLibrarySetting(library.db(), QString::fromLatin1(kSettingWorkspace),
                                files.filePath(QStringLiteral("workspace"))),
              1);
    const QString copy = make(QStringLiteral("workspace/000001_a.txt"), "changed in the copy");
    const QString beside = make(QStringLiteral("elsewhere/000001_a.txt"));

    CTFiles record(&context);
    QList<int> newIds;
    // The copy in the workspace has the stored file's name, so reimporting it gives 0, and the
    // stored row keeps its id and repository path.
    EXPECT_EQ(ReimportFile(record, {copy}, &newIds), 0);
    EXPECT_EQ(rows(QStringLiteral("select idFile, Path from Files")),
              QStringList{QStringLiteral("%1|%2").arg(ids[0]).arg(stored)});
    // A file of that name elsewhere is a file of its own.
    EXPECT_EQ(ReimportFile(record, {beside}, &newIds), 1);
    EXPECT_EQ(count(QStringLiteral("Files")), 2);
}

// When the new row cannot be written the old one stays with all its links.
TEST_F(FileIntakeTest, AFailedReimportLosesNothing)
{
    const QString a = make(QStringLiteral("a.txt"));
    AddFileOptions options = withTags(QStringLiteral("kept"));
    QList<int> ids;
    ASSERT_EQ(addFiles({a}, &ids, &options), 1);
    // This trigger refuses every insert into Files, so the reimport's new row can never be
    // written.
    ASSERT_EQ(
        StoreTest::RunScript(library.db(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Files "
                                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END;")),
        QString());
    CTFiles record(&context);
    QList<int> newIds;
    // The old row and its tag link remain under the old id.
    EXPECT_EQ(ReimportFile(record, {a}, &newIds), 0);
    EXPECT_EQ(rows(QStringLiteral("select idFile from Files")), QStringList{QString::number(ids[0])});
    EXPECT_EQ(rows(QStringLiteral("select Files_idFile from Files_has_Tags")),
              QStringList{QString::number(ids[0])});
}

// The assistant's run: a known file keeps its row, id and links; its changed disk facts are stored.
TEST_F(FileIntakeTest, UnattendedRunRefreshesKnownFilesInPlace)
{
    const QString a = make(QStringLiteral("a.txt"));
    AddFileOptions options = withTags(QStringLiteral("kept"));
    QList<int> ids;
    ASSERT_EQ(addFiles({a}, &ids, &options), 1);
    IntakeTest::writeFile(a, "longer content");
    const QString b = make(QStringLiteral("b.twk"));

    std::atomic_bool pause{false};
    // The unattended run reads the pause flag; setting it before a later call makes that call end
    // early.
    FileIntake intake(context, &options, IntakeRun::Unattended(&pause));
    // a is already known and is refreshed in place, and b.twk is added without the question an
    // attended run asks about library files. No progress range is given.
    const IntakeResult result = intake.addInPlace({a, b});
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.refreshed, 1);
    EXPECT_TRUE(host.questions.isEmpty());
    EXPECT_TRUE(host.progressRanges.isEmpty());
    // SizeLo 14 is the length of "longer content", and the id is unchanged.
    EXPECT_EQ(rows(QStringLiteral("select idFile, SizeLo from Files where Path = '%1'").arg(a)),
              QStringList{QStringLiteral("%1|14").arg(ids[0])});
    // Two tag links: a keeps its one, and the same options give b the other.
    EXPECT_EQ(count(QStringLiteral("Files_has_Tags")), 2);

    // With the pause set, the new file is not added and the result is marked cancelled.
    pause = true;
    const IntakeResult paused = intake.addInPlace({make(QStringLiteral("c.txt"))});
    EXPECT_EQ(paused.added, 0);
    EXPECT_TRUE(paused.cancelled);
}

// Properties as the test sets them, for files of any type.
class ScriptedProperties : public IDocumentPropertyAccess
{
public:
    // A path with no stored entry reads as empty properties; reading always reports success.
    bool read(const QString& path, SummaryProperties& texts) override
    {
        texts = carried.value(path);
        return true;
    }
    // Writing is refused, so no test document is changed through this class.
    SummaryWrite write(const QString&, const SummaryProperties&, const SummaryFields&) override
    {
        return SummaryWrite::Unsupported;
    }
    QHash<QString, SummaryProperties> carried;
};

// A rewritten document of a watched folder gets the properties it now carries; what it carries
// none of keeps the library's text, and its new keywords join its tags.
TEST_F(FileIntakeTest, UnattendedRefreshTakesTheRewrittenDocumentsProperties)
{
    // Installing this object in the context makes the intake read document properties from the
    // carried map for these paths.
    ScriptedProperties scripted;
    context.properties = &scripted;
    const QString a = make(QStringLiteral("a.docx"));
    const QString b = make(QStringLiteral("b.docx"));
    scripted.carried[a] = {QStringLiteral("旧标题"), QStringLiteral("旧主题"), QStringLiteral("Ann"),
                           QStringLiteral("旧类别"), QStringLiteral("k1"),     QStringLiteral("旧备注")};
    // In the first run a carries title, subject, author, category, keywords k1 and comments; b
    // carries nothing.
    ASSERT_EQ(FileIntake(context, nullptr, IntakeRun::Unattended()).addInPlace({a, b}).added, 2);
    // b's Title and Author are changed in the library only, so the refresh must decide between
    // these and what the document carries.
    StoreTest::Execute(
        library.db(),
        QStringLiteral("update Files set Title = '库标题', Author = '库作者' where Path = '%1'").arg(b));

    // a now carries a new title, subject, author and keyword k2, but an empty category and empty
    // comments.
    scripted.carried[a] = {QStringLiteral("新标题"), QStringLiteral("新主题"),
                           QStringLiteral("Bob"),    QString(),
                           QStringLiteral("k2"),     QString()};
    IntakeTest::writeFile(a, "rewritten a");
    IntakeTest::writeFile(b, "rewritten b");
    const IntakeResult result = FileIntake(context, nullptr, IntakeRun::Unattended()).addInPlace({a, b});
    EXPECT_EQ(result.refreshed, 2);
    // a takes each non-empty carried value and keeps its old category and comments; b carries
    // nothing and keeps the library's title and author.
    EXPECT_EQ(
        rows(QStringLiteral("select Title, Subject, Author, Category, Comments from Files order by idFile")),
        (QStringList{QStringLiteral("新标题|新主题|Bob|旧类别|旧备注"), QStringLiteral("库标题||库作者||")}));
    // The new keyword k2 joins a's existing tag k1 rather than replacing it.
    EXPECT_EQ(
        rows(QStringLiteral("select t.Name from Tags t join Files_has_Tags l on l.Tags_idTag = t.idTag "
                            "join Files f on f.idFile = l.Files_idFile where f.Path = '%1' order by t.Name")
                 .arg(a)),
        (QStringList{QStringLiteral("k1"), QStringLiteral("k2")}));
}

} // namespace
