/*
 * Tests the select builder, quote escaping, CIDData id lists, extension lookup and the CDBTable
 * row walk. The Build test is table driven: builderOf feeds each BuildCase list into the matching
 * Add call, and the result is compared with the exact expected text. BuiltTextsParse prepares
 * combinations of built texts against a temporary library database with SQLite, so spacing quirks
 * are allowed but syntax errors are not. The CDBTable tests use two local subclasses that load
 * rows through loadCurrentRow. They check how Select, rowLoaded and MoveNext behave together,
 * including past the last row, with no rows, and when a row fails to load.
 */
#include "store/tables/SelectBuilder.h"
#include "StoreTestSupport.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/sql/SqlText.h"
#include "store/tables/DBTable.h"
#include "store/tables/IDData.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

using namespace StoreTest;

namespace {

// One row of the Build table: what names the case in failure output, each list goes to the Add
// method of the same name, and an empty expected text stands for no statement.
struct BuildCase
{
    const char* what;
    QStringList columns, tables, conditions, further, groupBy, orderBy, limits;
    const char* expected;
};

// Adds the lists in a fixed order: columns, tables, conditions, further conditions, group by,
// order by, limits. Within each list the insertion order is kept, and the expected texts depend on
// it.
CSelectBuilder builderOf(const BuildCase& c)
{
    CSelectBuilder builder;
    for (const QString& t : c.columns)
        builder.AddColumn(t);
    for (const QString& t : c.tables)
        builder.AddTable(t);
    for (const QString& t : c.conditions)
        builder.AddCondition(t);
    for (const QString& t : c.further)
        builder.AddFurtherCondition(t);
    for (const QString& t : c.groupBy)
        builder.AddGroupBy(t);
    for (const QString& t : c.orderBy)
        builder.AddOrderBy(t);
    for (const QString& t : c.limits)
        builder.AddLimit(t);
    return builder;
}

// The table every hand-built statement below selects from.
const QString F = QStringLiteral("Files");

} // namespace

TEST(SelectBuilder, BuildWritesTheExactText)
{
    // Without a usable table Build gives empty text even when columns or conditions are set.
    // Entries that are empty or only whitespace are dropped from every list. The expected text for
    // conditions plus further conditions pins a double space before their joining "and".
    const BuildCase cases[] = {
        {"nothing", {}, {}, {}, {}, {}, {}, {}, ""},
        {"columns without a table", {"Files.Name"}, {}, {"(a = 1)"}, {}, {}, {}, {}, ""},
        {"one table", {}, {"T"}, {}, {}, {}, {}, {}, "select * from T ;"},
        {"the example",
         {"Files.Name", "Files.Path"},
         {"Files"},
         {"(Files.TarnFlags = 0)"},
         {},
         {},
         {"Files.Name"},
         {"limit 5"},
         "select Files.Name, Files.Path from Files where (Files.TarnFlags = 0) order by Files.Name limit 5 "
         ";"},
        {"two tables and two conditions",
         {"Files.idFile"},
         {"Files", "Files_has_Tags"},
         {"(Files.idFile = Files_has_Tags.Files_idFile)", "(Files_has_Tags.Tags_idTag = 3)"},
         {},
         {},
         {},
         {},
         "select Files.idFile from Files, Files_has_Tags where (Files.idFile = Files_has_Tags.Files_idFile) "
         "and "
         "(Files_has_Tags.Tags_idTag = 3) ;"},
        {"only further conditions",
         {},
         {"Files"},
         {},
         {"(b = 2)", "(c = 3)"},
         {},
         {},
         {},
         "select * from Files where (b = 2) and (c = 3) ;"},
        {"conditions and further conditions",
         {},
         {"Files"},
         {"(a = 1)"},
         {"(b = 2)"},
         {},
         {},
         {},
         "select * from Files where (a = 1)  and (b = 2) ;"},
        {"grouping and ordering",
         {"distinct strftime('%Y', Files.Created_TmStmp)"},
         {"Files"},
         {},
         {},
         {"strftime('%Y', Files.Created_TmStmp)", "Files.Name"},
         {"Files.Name", "Files.Path desc"},
         {},
         "select distinct strftime('%Y', Files.Created_TmStmp) from Files group by strftime('%Y', "
         "Files.Created_TmStmp), Files.Name order by Files.Name, Files.Path desc ;"},
        {"blank entries are left out",
         {"", "Files.Name"},
         {"Files", " "},
         {"", "  ", "(a = 1)"},
         {"\t"},
         {""},
         {" "},
         {""},
         "select Files.Name from Files where (a = 1) ;"},
        {"only blank conditions", {}, {"Files"}, {" "}, {""}, {}, {}, {}, "select * from Files ;"},
        {"only a blank table", {}, {" "}, {}, {}, {}, {}, {}, ""},
    };
    // The case name is streamed after the check so a failure says which row broke.
    for (const BuildCase& c : cases)
        EXPECT_EQ(builderOf(c).Build(), BoundSql(QString::fromUtf8(c.expected))) << c.what;
}

// Whatever the panes contribute, the text is either empty or a statement SQLite accepts.
TEST(SelectBuilder, BuiltTextsParse)
{
    // A real library schema is needed, because preparing a statement also checks that its tables
    // and columns exist.
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    // Null, blank and two real conditions, tried in all 16 condition and further-condition pairs.
    const QStringList pieces = {QString(), QStringLiteral(" "), QStringLiteral("(Files.TarnFlags = 0)"),
                                QStringLiteral("(Files.Name like '%a%')")};
    for (const QString& condition : pieces) {
        for (const QString& further : pieces) {
            CSelectBuilder builder;
            builder.AddTable(F);
            builder.AddCondition(condition);
            builder.AddFurtherCondition(further);
            builder.AddOrderBy(QStringLiteral("Files.Name"));
            const QString sql = builder.Build().text();
            // The statement is only prepared, never stepped; -1 makes SQLite read the UTF-16 text
            // up to its terminator.
            sqlite3_stmt* statement = nullptr;
            EXPECT_EQ(sqlite3_prepare16(lib.db().db().handle(), sql.utf16(), -1, &statement, nullptr),
                      SQLITE_OK)
                << sql.toStdString();
            // Runs even when prepare failed, in which case statement is still null.
            sqlite3_finalize(statement);
        }
    }
}

// Duplicates are found by exact, case-sensitive text, so "(A = 1)" is kept next to "(a = 1)".
// Columns and limits follow the same rule.
TEST(SelectBuilder, KeepsEachExactTextOnceInInsertionOrder)
{
    CSelectBuilder builder;
    builder.AddTable(F);
    builder.AddCondition(QStringLiteral("(a = 1)"));
    builder.AddCondition(QStringLiteral("(b = 2)"));
    builder.AddCondition(QStringLiteral("(a = 1)"));
    builder.AddCondition(QStringLiteral("(A = 1)"));
    EXPECT_EQ(builder.conditions(), (QList<BoundSql>{QStringLiteral("(a = 1)"), QStringLiteral("(b = 2)"),
                                                     QStringLiteral("(A = 1)")}));
    builder.AddColumn(QStringLiteral("x"));
    builder.AddColumn(QStringLiteral("x"));
    builder.AddLimit(QStringLiteral("limit 5"));
    builder.AddLimit(QStringLiteral("limit 5"));
    EXPECT_EQ(builder.Build(), BoundSql(QStringLiteral(
                                   "select x from Files where (a = 1) and (b = 2) and (A = 1) limit 5 ;")));
    // Clear empties every list, so Build then gives an empty BoundSql.
    builder.Clear();
    EXPECT_EQ(builder.Build(), BoundSql());
    EXPECT_TRUE(builder.columns().isEmpty());
    EXPECT_TRUE(builder.limits().isEmpty());
}

TEST(EscapeQuotes, DoublesEverySingleQuote)
{
    // Only single quotes are doubled; a double quote, other characters and a null string pass
    // through unchanged.
    const QPair<QString, QString> cases[] = {
        {QStringLiteral("O'Brien"), QStringLiteral("O''Brien")},
        {QStringLiteral("''"), QStringLiteral("''''")},
        {QStringLiteral("no quote"), QStringLiteral("no quote")},
        {QString(), QString()},
        {QStringLiteral("中'文\""), QStringLiteral("中''文\"")},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(EscapeQuotes(text), escaped);
    }
}

TEST(CIDData, FindsJoinsAndComparesIds)
{
    // Add appends even a repeated id; FindID returns the first index holding it, or -1.
    CIDData data;
    data.Add(5, QStringLiteral("a"));
    data.Add(7, QStringLiteral("b"));
    data.Add(5, QStringLiteral("c"));
    EXPECT_EQ(data.FindID(5), 0);
    EXPECT_EQ(data.FindID(7), 1);
    EXPECT_EQ(data.FindID(9), -1);
    // JoinNames writes the "; "-joined names into its argument as well as returning them.
    QString text = QStringLiteral("old");
    EXPECT_EQ(data.JoinNames(text), QStringLiteral("a; b; c"));
    EXPECT_EQ(text, QStringLiteral("a; b; c"));
    EXPECT_EQ(CIDData().JoinNames(), QString());

    struct Case
    {
        QList<int> mine, other;
        bool same;
    };
    // The cases show SameIDs ignores order and repeats: {1, 1, 2} matches {1, 2, 2}, while a
    // subset or a single different id does not match.
    const Case cases[] = {
        {{1, 2, 3}, {3, 2, 1}, true}, {{1, 2}, {1, 2, 3}, false},    {{1, 2, 3}, {1, 2}, false},
        {{1, 1, 2}, {1, 2, 2}, true}, {{1, 2, 3}, {1, 2, 4}, false}, {{}, {}, true},
    };
    for (const Case& c : cases) {
        CIDData mine;
        CIDData other;
        for (int id : c.mine)
            mine.Add(id, QString());
        for (int id : c.other)
            other.Add(id, QString());
        EXPECT_EQ(mine.SameIDs(other), c.same);
    }
}

TEST(FindExtensionInList, ComparesInAnyLetterCaseWithAnOptionalDot)
{
    CIDData types;
    types.Add(4, QStringLiteral("pdf"));
    types.Add(8, QStringLiteral(".doc"));
    types.Add(9, QStringLiteral("PNG"));
    struct Case
    {
        const char* extension;
        int index;
    };
    // The query may drop one leading dot and letter case is ignored, but stored names are not
    // trimmed. So ".doc" is only found by "..DOC". An empty or dot-only query finds nothing.
    const Case cases[] = {{".pdf", 0},  {"pdf", 0}, {".PDF", 0}, {"doc", -1}, {".doc", -1},
                          {"..DOC", 1}, {"png", 2}, {".PNG", 2}, {"", -1},    {".", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FindExtensionInList(types, QString::fromLatin1(c.extension)), c.index) << c.extension;
}

namespace {

// A table class in the way the real ones are written; its name buffer shows a leak when the
// destructor does not run through the base.
class TagsTable : public CDBTable
{
public:
    explicit TagsTable(CLibraryDatabase* db) : CDBTable(db) {}
    bool LoadRow() override
    {
        // Column 0 is idTag and column 1 the name, as selected with "select *" from Tags.
        return loadCurrentRow([this] {
            id = m_query->ColumnInt(0);
            name = m_query->ColumnText(1);
        });
    }
    int id = 0;
    QString name;
};

class BrokenTable : public CDBTable
{
public:
    using CDBTable::CDBTable;
    bool LoadRow() override
    {
        // Reads a column index Tags does not have, so loading the first row fails and Select
        // reports false.
        return loadCurrentRow([this] { m_query->ColumnText(9); });
    }
};

} // namespace

TEST(CDBTable, WalksRowsUntilNoRowIsLoaded)
{
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    TagsTable tags(&lib.db());
    // Select loads the first row at once, so rowLoaded is already true before any MoveNext.
    ASSERT_TRUE(tags.Select(QStringLiteral("select * from Tags where idTag <= 3 order by idTag")));
    QStringList names;
    while (tags.rowLoaded()) {
        names.append(tags.name);
        EXPECT_TRUE(tags.MoveNext());
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("2008"), QStringLiteral("2009"), QStringLiteral("2010")}));
    // After the last row: true, nothing loaded, and it stays so.
    EXPECT_FALSE(tags.rowLoaded());
    EXPECT_TRUE(tags.MoveNext());
    EXPECT_FALSE(tags.rowLoaded());

    // A query with no rows still succeeds; an unknown table makes Select fail and leaves nothing
    // loaded.
    EXPECT_TRUE(tags.Select(QStringLiteral("select * from Tags where 0")));
    EXPECT_FALSE(tags.rowLoaded());
    EXPECT_FALSE(tags.Select(QStringLiteral("select * from NoSuchTable")));
    EXPECT_FALSE(tags.rowLoaded());
    // No statement: stepping fails quietly.
    EXPECT_FALSE(tags.MoveNext());

    BrokenTable broken(&lib.db());
    EXPECT_FALSE(broken.Select(QStringLiteral("select * from Tags")));
    EXPECT_FALSE(broken.rowLoaded());
}

TEST(CDBTable, DeletingThroughTheBaseRunsTheTableClassDestructor)
{
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    // Owned through a base pointer, with a large name buffer set, so that reset deletes through
    // CDBTable.
    std::unique_ptr<CDBTable> table = std::make_unique<TagsTable>(&lib.db());
    ASSERT_TRUE(table->Select(QStringLiteral("select * from Tags")));
    static_cast<TagsTable*>(table.get())->name = QString(1000, QLatin1Char('x'));
    table.reset();
    // The statement is finalized, so the connection closes.
    EXPECT_NO_THROW(lib.db().Close());
    // Pins the virtual destructor at compile time as well.
    static_assert(std::has_virtual_destructor_v<CDBTable>);
}
