// Values from outside the program (names, titles, tags, paths, search texts, rule values) reach
// SQL only as bound values: they are stored and found as they are, they find nothing else, and no
// statement text the connection runs ever holds them.

#include "StatementLog.h"
#include "TableTestSupport.h"
#include "store/schema/LibrarySchema.h"
#include "store/schema/SetInfo.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/tables/FileListQuery.h"
#include "store/tables/FileLocations.h"
#include "store/tables/OrganiseEdits.h"
#include "store/tables/PaneQueries.h"
#include "store/tables/SelectBuilder.h"
#include "store/tables/TCollections.h"
#include "store/tables/TSmartColl.h"
#include "store/tables/TTags.h"
#include "store/tables/TWatchedFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

// Every value starts with the marker, so that a statement text that holds it is found, and no
// other row can match it by chance.
const QString kMarker = QStringLiteral("Zq9");

// The name labels the test instance, and the value is the hostile text. Every value begins with
// kMarker.
struct HostileCase
{
    const char* name;
    QString value;
};

// Each value pairs the marker with text that would alter a statement if pasted into it: quotes,
// comment marks, LIKE wildcards, control characters, parameter marks and format marks. The last
// value is about 40,000 characters long.
const HostileCase kHostile[] = {
    {"Apostrophe", kMarker + QStringLiteral(" a'b")},
    {"DropTable", kMarker + QStringLiteral("'); drop table Files;--")},
    {"AlwaysTrue", kMarker + QStringLiteral(" x' OR '1'='1")},
    {"LikeWildcardsAndBackslashes", kMarker + QStringLiteral(" 50%_off\\path\\")},
    {"ControlCharacters", kMarker + QStringLiteral("\t\n\r\x01\x1f\x7f end")},
    {"PlaceholderMarks", kMarker + QStringLiteral(" ? ?1 :a @b $c")},
    {"FormatMarks", kMarker + QStringLiteral(" %1 %2 %s %d %%")},
    {"DoubledQuotes", kMarker + QStringLiteral(" O''Brien ''")},
    // Below SQLite's bound on a LIKE pattern (50,000 bytes), which a search for it must stay under.
    {"LongText", kMarker + QString(40000, QLatin1Char('x')) + QStringLiteral("'")},
};

// Prints a case by its name in gtest output.
void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.name;
}

// Every test runs once per hostile value. A statement log watches the connection from SetUp to
// TearDown, and TearDown checks that no recorded statement text held the marker.
class BoundValues : public TableTest::Library, public testing::WithParamInterface<HostileCase>
{
protected:
    void SetUp() override
    {
        TableTest::Library::SetUp();
        // The log is attached to the raw handle of the connection that the base SetUp opened. It
        // is made only after the library exists.
        m_log = std::make_unique<StatementLog>(db().db().handle());
    }
    void TearDown() override
    {
        // The value went in as a value, never as SQL text.
        EXPECT_GT(m_log->count(), 0);
        EXPECT_EQ(m_log->containing(kMarker), QStringList());
        // The log is dropped before the table check, so the check's own query is not among the
        // recorded statements.
        m_log.reset();
        // And nothing it says was done: the tables are all there.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name in "
                                        "('Files', 'Tags', 'Collections', 'SmartCollections', 'WFolders')")),
                  5);
    }

    const QString& value() const { return GetParam().value; }

    // A file whose texts are given; "plain" texts for the others.
    int addFileWith(const QString& path, const QString& title, const QString& author = QString())
    {
        // addFile stores the path and title. The author is then written by reloading the row and
        // updating it, so the default leaves the author empty.
        const int id = addFile(path, title);
        CTFiles record(context());
        EXPECT_TRUE(record.SelectByID(id));
        record.Author = author;
        EXPECT_TRUE(record.Update());
        return id;
    }

    // How many rows of the table have the name, counted with a bound value.
    int named(const char* table, const QString& name)
    {
        // Only the table name is formatted into the text. The name is bound, so this helper keeps
        // the same rule the suite checks.
        return StoreTest::QueryInt(
            db(), BoundSql(QStringLiteral("select count(*) from %1 where Name = ?").arg(QLatin1String(table)),
                           {name}));
    }

    // The names of the files the builder's criteria select, by id.
    QStringList selectedNames(CSelectBuilder& builder)
    {
        // Grouping by idFile keeps a file that matches through several joined rows, such as
        // several tags, from being listed twice. Ordering by idFile makes the expected lists
        // follow the order of adding.
        builder.AddColumn(QStringLiteral("Files.Name"));
        builder.AddTable(QStringLiteral("Files"));
        builder.AddGroupBy(QStringLiteral("Files.idFile"));
        builder.AddOrderBy(QStringLiteral("Files.idFile"));
        return rows(builder.Build());
    }

    std::unique_ptr<StatementLog> m_log;
};

TEST_P(BoundValues, TagsAreAddedFoundRenamedAndDeletedByTheirWholeName)
{
    CTTags tags(&db());
    const int id = tags.FindOrAdd(value());
    ASSERT_GT(id, 0);
    // A second FindOrAdd with the same text returns the same id instead of adding a row.
    EXPECT_EQ(tags.FindOrAdd(value()), id);
    const int plain = tags.FindOrAdd(QStringLiteral("plain"));
    // Rename uses the id and Name set on the object.
    tags.id = id;
    tags.Name = value() + QStringLiteral("2");
    ASSERT_TRUE(tags.Rename());
    EXPECT_EQ(named("Tags", value() + QStringLiteral("2")), 1);
    // The old name counts zero, so the rename replaced the row's name and did not add a new row.
    EXPECT_EQ(named("Tags", value()), 0);
    ASSERT_TRUE(tags.DeleteByName(value() + QStringLiteral("2")));
    EXPECT_EQ(named("Tags", value() + QStringLiteral("2")), 0);
    // The plain tag keeps its id, so deleting by the hostile name removed only that row.
    EXPECT_EQ(tags.FindOrAdd(QStringLiteral("plain")), plain);
}

TEST_P(BoundValues, CollectionsKeepTheirNameAndAreFoundByIt)
{
    CTCollections collections(&db());
    const int before = scalar(QStringLiteral("select count(*) from Collections"));
    ASSERT_TRUE(collections.Add(value(), -1));
    // The second Add of the same name fails.
    EXPECT_FALSE(collections.Add(value(), -1));
    ASSERT_TRUE(collections.SelectByName(value()));
    ASSERT_TRUE(collections.rowLoaded());
    EXPECT_EQ(collections.Name, value());
    // The new name appends one more apostrophe to a value that may already contain quotes.
    collections.Name = value() + QStringLiteral("'");
    ASSERT_TRUE(collections.Rename());
    CTCollections renamed(&db());
    ASSERT_TRUE(renamed.SelectByName(value() + QStringLiteral("'")));
    EXPECT_TRUE(renamed.rowLoaded());
    // Exactly one row was added: neither the refused duplicate nor the rename created another.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Collections")), before + 1);
}

TEST_P(BoundValues, FileRowsStoreTheTextsAsTheyAre)
{
    const int other = addFileWith(QStringLiteral("/docs/other.pdf"), QStringLiteral("plain"));
    const int id = addFileWith(QStringLiteral("/docs/a.pdf"), QStringLiteral("plain"));
    CTFiles record(context());
    ASSERT_TRUE(record.SelectByID(id));
    record.Title = value();
    record.Comments = value();
    ASSERT_TRUE(record.Update());
    // RenameFileEntry sets the row's Name, and SetFilePaths sets its Path. Both are read back
    // below.
    ASSERT_TRUE(RenameFileEntry(&db(), id, value()));
    ASSERT_TRUE(SetFilePaths(db(), {{id, QStringLiteral("/docs/") + value()}}));

    CTFiles read(context());
    ASSERT_TRUE(read.SelectByID(id));
    EXPECT_EQ(read.Title, value());
    EXPECT_EQ(read.Comments, value());
    EXPECT_EQ(read.Name, value());
    EXPECT_EQ(read.Path, QStringLiteral("/docs/") + value());
    EXPECT_EQ(read.FindIDByPath(QStringLiteral("/docs/") + value()), id);
    // The other row keeps its plain texts, so the updates touched only their own id.
    ASSERT_TRUE(read.SelectByID(other));
    EXPECT_EQ(read.Title, QStringLiteral("plain"));
    EXPECT_EQ(read.Path, QStringLiteral("/docs/other.pdf"));
}

TEST_P(BoundValues, APrefixGoesBeforeTheRelativePathsOnly)
{
    // One relative path and one absolute path. Only the relative one is expected to get the
    // prefix.
    addFile(QStringLiteral("rel/a.pdf"));
    addFile(QStringLiteral("/abs/b.pdf"));
    CTFiles files(context());
    ASSERT_TRUE(files.PrefixAllPaths(value(), true));
    EXPECT_EQ(rows(QStringLiteral("select Path from Files order by idFile")),
              (QStringList{value() + QStringLiteral("rel/a.pdf"), QStringLiteral("/abs/b.pdf")}));
}

TEST_P(BoundValues, LibrarySettingsAndWatchedFoldersReadBackTheirTexts)
{
    ASSERT_EQ(SetLibrarySetting(db(), QStringLiteral("Workspace"), value()), 1);
    QString read;
    ASSERT_EQ(GetLibrarySetting(db(), QStringLiteral("Workspace"), read), 1);
    EXPECT_EQ(read, value());
    // The hostile value used as a key finds no setting and returns 0.
    EXPECT_EQ(GetLibrarySetting(db(), value(), read), 0);

    // On the second pass id 1 is set, so Save updates the first folder instead of inserting. The
    // count of 1 after the loop proves it.
    for (int pass = 0; pass < 2; ++pass) { // a new folder, then the same one updated
        CTWatchedFolder folder(&db());
        if (pass == 1)
            folder.id = 1;
        folder.Path = value() + QString::number(pass);
        folder.texts.title = value();
        folder.texts.comments = value();
        ASSERT_TRUE(folder.Save(nullptr, nullptr));
        CTWatchedFolder loaded(&db());
        ASSERT_TRUE(loaded.SelectByID(1));
        EXPECT_EQ(loaded.Path, value() + QString::number(pass));
        EXPECT_EQ(loaded.texts.title, value());
        EXPECT_EQ(loaded.texts.comments, value());
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from WFolders")), 1);
}

TEST_P(BoundValues, SmartCollectionsStoreAndMatchTheValue)
{
    // Three files: m.pdf has the value inside its title and also the tag "plain", t.pdf has the
    // value as a tag, and p.pdf has neither.
    const int match =
        addFileWith(QStringLiteral("/m.pdf"), QStringLiteral("pre ") + value() + QStringLiteral(" post"));
    const int tagged = addFileWith(QStringLiteral("/t.pdf"), QStringLiteral("plain"));
    addFileWith(QStringLiteral("/p.pdf"), QStringLiteral("plain"));
    CTTags tags(&db());
    ASSERT_EQ(AddTagToFile(db(), tagged, tags.FindOrAdd(value())), 1);
    ASSERT_EQ(AddTagToFile(db(), match, tags.FindOrAdd(QStringLiteral("plain"))), 1);

    struct Rule
    {
        int field, condition;
        QString value;
        QStringList names;
    };
    // Each rule is one field, condition and value. The expected names follow the adding order, so
    // "does not contain" lists t.pdf before p.pdf.
    const Rule rules[] = {
        {13, 0, value(), {QStringLiteral("m.pdf")}},                           // contains
        {13, 1, value(), {QStringLiteral("t.pdf"), QStringLiteral("p.pdf")}},  // does not contain
        {13, 4, QStringLiteral("pre ") + value(), {QStringLiteral("m.pdf")}},  // begins with
        {13, 5, value() + QStringLiteral(" post"), {QStringLiteral("m.pdf")}}, // ends with
        {13, 40, QStringLiteral("pre ") + value() + QStringLiteral(" post"), {QStringLiteral("m.pdf")}},
        {12, 40, value(), {QStringLiteral("t.pdf")}}, // tag is
        {12, 41, value(), {QStringLiteral("m.pdf")}}, // tag is not
    };
    int created = 0;
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.condition);
        CTSmartColl smart(context());
        smart.count = 1;
        smart.Field[0] = rule.field;
        smart.Condition[0] = rule.condition;
        smart.Value[0] = rule.value;
        // The collection names are hostile too, with a counter that keeps each one unique.
        const QString name = value() + QString::number(++created);
        ASSERT_TRUE(smart.Create(name));
        CTSmartColl loaded(context());
        ASSERT_TRUE(loaded.SelectByName(name));
        ASSERT_TRUE(loaded.rowLoaded());
        // The rule value is read back unchanged from the stored collection.
        EXPECT_EQ(loaded.Value[0], rule.value);

        CSelectBuilder builder;
        // The criteria are built by id through a separate object, so they come from the stored
        // rule and not from the object that created it.
        CTSmartColl criteria(context());
        ASSERT_TRUE(BuildSmartCollectionCriteria(criteria, smart.id, builder));
        EXPECT_EQ(selectedNames(builder), rule.names);
    }
}

TEST_P(BoundValues, TheSearchFindsOnlyTheFilesThatHoldTheText)
{
    // a.pdf holds the value in its title and b.pdf holds it only in a tag. The search expects
    // a.pdf and b.pdf only where tags are searched.
    const int titled = addFileWith(QStringLiteral("/a.pdf"), QStringLiteral("pre ") + value());
    const int tagged = addFileWith(QStringLiteral("/b.pdf"), QStringLiteral("plain"));
    addFileWith(QStringLiteral("/c.pdf"), QStringLiteral("plain"));
    CTTags tags(&db());
    ASSERT_EQ(AddTagToFile(db(), tagged, tags.FindOrAdd(value() + QStringLiteral(" tag"))), 1);
    ASSERT_EQ(AddTagToFile(db(), titled, tags.FindOrAdd(QStringLiteral("plain"))), 1);

    struct Search
    {
        int field;
        bool tagsListed;
        QStringList names;
    };
    // Expected results per field number and tag flag. With tags searched, field 0 also finds b.pdf
    // through its tag, while field 2 finds nothing.
    const Search searches[] = {
        {0, false, {QStringLiteral("a.pdf")}}, {0, true, {QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}},
        {1, false, {QStringLiteral("a.pdf")}}, {2, false, {}},
        {4, false, {QStringLiteral("b.pdf")}},
    };
    for (const Search& search : searches) {
        SCOPED_TRACE(search.field);
        CSelectBuilder builder;
        BuildQuickSearchCriteria(builder, search.field, search.tagsListed, value());
        EXPECT_EQ(selectedNames(builder), search.names);
    }
}

TEST_P(BoundValues, PaneValuesSelectTheirFilesOnly)
{
    // Only a.pdf has the hostile author. b.pdf's author is "plain" and it has no tags.
    const int byValue = addFileWith(QStringLiteral("/a.pdf"), QStringLiteral("first"), value());
    addFileWith(QStringLiteral("/b.pdf"), QStringLiteral("second"), QStringLiteral("plain"));
    CTTags tags(&db());
    ASSERT_EQ(AddTagToFile(db(), byValue, tags.FindOrAdd(QStringLiteral("t"))), 1);

    QStringList authors;
    ASSERT_TRUE(PaneQueries::LoadDimensionValues(context(), CollectionItemData::kAllFiles, {},
                                                 PaneQueries::Author, authors));
    EXPECT_TRUE(authors.contains(value()));
    // A bound condition restricting files to those whose author equals the value. It narrows the
    // titles to "first".
    const BoundSql condition = PaneQueries::DimensionCondition(db(), PaneQueries::Author, value());
    QStringList titles;
    ASSERT_TRUE(PaneQueries::LoadDimensionValues(context(), CollectionItemData::kAllFiles, {condition},
                                                 PaneQueries::Title, titles));
    EXPECT_EQ(titles, QStringList{QStringLiteral("first")});
    std::vector<PaneQueries::TagCount> counts;
    ASSERT_TRUE(
        PaneQueries::LoadTagCounts(context(), CollectionItemData::kAllFiles, condition, 0, true, counts));
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts.front().name, QStringLiteral("t"));
    // A file type is looked up by its name: an unknown one matches nothing.
    QStringList none;
    // The file-type condition with the hostile value matches no type, so no title is listed.
    ASSERT_TRUE(PaneQueries::LoadDimensionValues(
        context(), CollectionItemData::kAllFiles,
        {PaneQueries::DimensionCondition(db(), PaneQueries::FileType, value())}, PaneQueries::Title, none));
    EXPECT_TRUE(none.isEmpty());
}

// Instance names come from each case's name, such as Values/BoundValues.X/DropTable.
INSTANTIATE_TEST_SUITE_P(Values, BoundValues, testing::ValuesIn(kHostile),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                             return std::string(info.param.name);
                         });

using LikeSearch = TableTest::Library;

// The search keeps LIKE's meaning of "%" and "_" in the searched text, as it always had; a
// backslash and a quote are plain characters.
TEST_F(LikeSearch, SearchTextKeepsLikeWildcards)
{
    // Seven titles. Each one is also the file's path after a leading slash.
    for (const char* title : {"50% off", "500 things", "a_b", "axb", "back\\slash", "it's", "plain"})
        addFile(QStringLiteral("/") + QString::fromUtf8(title), QString::fromUtf8(title));
    struct Case
    {
        const char* text;
        QStringList titles;
    };
    // "%" and "_" keep their wildcard meaning: "50%" also finds "500 things" and "a_b" also finds
    // "axb". The injection texts are taken literally and find nothing.
    const Case cases[] = {
        {"50%", {QStringLiteral("50% off"), QStringLiteral("500 things")}},
        {"a_b", {QStringLiteral("a_b"), QStringLiteral("axb")}},
        {"\\", {QStringLiteral("back\\slash")}},
        {"'", {QStringLiteral("it's")}},
        {"x' OR '1'='1", {}},
        {"') or 1=1 --", {}},
    };
    for (const Case& c : cases) {
        CSelectBuilder builder;
        builder.AddColumn(QStringLiteral("Files.Title"));
        builder.AddTable(QStringLiteral("Files"));
        // Field 1 without tags, the same search field used for titles in the suite above.
        BuildQuickSearchCriteria(builder, 1, false, QString::fromUtf8(c.text));
        builder.AddOrderBy(QStringLiteral("Files.idFile"));
        EXPECT_EQ(rows(builder.Build()), c.titles) << c.text;
    }
}

} // namespace
