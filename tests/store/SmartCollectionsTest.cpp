/*
 * Tests smart collections end to end. CTSmartColl holds a named rule set as parallel Field,
 * Condition and Value arrays with a count, plus a limit switch and text. It stores them in
 * SmartCollections, Conditions and a link table, and loads them back by id or name.
 * BuildSmartCollectionCriteria loads one collection by id and adds its joins, conditions and limit
 * to a CSelectBuilder. The fixture's fill writes rules into an object, and criteria stores them
 * and rebuilds from the stored rows. The parameterised cases pin each field and condition code
 * pair to one condition text and its bound value.
 */
#include "TableTestSupport.h"
#include "store/schema/LibrarySchema.h"
#include "store/tables/SelectBuilder.h"
#include "store/tables/TSmartColl.h"
#include "store/tables/TTags.h"

namespace {

// One rule, using the numeric field and condition codes exercised in the cases below.
struct Rule
{
    int field;
    int condition;
    QString value;
};

class SmartCollections : public TableTest::Library
{
protected:
    // Appends after any rules already present, at index count. A nonzero limitOn turns the limit
    // on.
    static void fill(CTSmartColl& smart, std::initializer_list<Rule> list, int limitOn = 0,
                     const QString& limit = QString())
    {
        for (const Rule& rule : list) {
            smart.Field[smart.count] = rule.field;
            smart.Condition[smart.count] = rule.condition;
            smart.Value[smart.count] = rule.value;
            ++smart.count;
        }
        smart.LimitToBool = limitOn;
        smart.LimitToStr = limit;
    }

    // The builder after the criteria of a stored smart collection with these rules.
    CSelectBuilder criteria(std::initializer_list<Rule> list, int limitOn = 0,
                            const QString& limit = QString())
    {
        // Each call stores under a fresh name, since a taken name makes Create fail. A separate
        // loader object ensures the criteria come from the stored rows, not from the in-memory
        // rules.
        CTSmartColl smart(context());
        fill(smart, list, limitOn, limit);
        EXPECT_TRUE(smart.Create(QStringLiteral("rules %1").arg(++m_created)));
        CSelectBuilder builder;
        CTSmartColl loader(context());
        EXPECT_TRUE(BuildSmartCollectionCriteria(loader, smart.id, builder));
        return builder;
    }

    // Counter that keeps the names from criteria and the case loop unique.
    int m_created = 0;
};

// New ids are the largest stored id plus one. The first collection gets 1 with conditions 1 to 3,
// and the second gets 2 with condition 4, giving the link row "2|4".
TEST_F(SmartCollections, IdsAreTheLargestStoredPlusOne)
{
    CTSmartColl first(context());
    fill(first, {{13, 0, QStringLiteral("a")}, {0, 0, QStringLiteral("b")}, {8, 2, QStringLiteral("c")}});
    ASSERT_TRUE(first.Create(QStringLiteral("first")));
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(rows(QStringLiteral("select idCondition from Conditions order by idCondition")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

    CTSmartColl second(context());
    fill(second, {{13, 0, QStringLiteral("x")}});
    ASSERT_TRUE(second.Create(QStringLiteral("second")));
    EXPECT_EQ(second.id, 2);
    EXPECT_EQ(rows(QStringLiteral("select * from SmartCollections_has_Conditions order by 2")).last(),
              QStringLiteral("2|4"));

    // A taken name stores nothing and leaves the object new.
    CTSmartColl taken(context());
    fill(taken, {{13, 0, QStringLiteral("y")}});
    EXPECT_FALSE(taken.Create(QStringLiteral("first")));
    EXPECT_EQ(taken.id, 0);
    // Still 4: the failed Create wrote no condition rows.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Conditions")), 4);
}

TEST_F(SmartCollections, UpdateReplacesTheConditionsAndKeepsValuesAsTyped)
{
    CTSmartColl smart(context());
    fill(
        smart,
        {{13, 0, QStringLiteral("O'Brien")}, {0, 40, QStringLiteral("a")}, {12, 40, QStringLiteral("2010")}});
    ASSERT_TRUE(smart.Create(QStringLiteral("it's mine")));
    // Each Update writes fresh condition rows and relinks them. So Conditions holds 3 + 3 + 3 = 9
    // rows while the link table holds only the current 3.
    ASSERT_TRUE(smart.Update());
    ASSERT_TRUE(smart.Update());
    // The former conditions stay in the table, linked to nothing.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Conditions")), 9);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SmartCollections_has_Conditions")), 3);

    CTSmartColl loaded(context());
    ASSERT_TRUE(loaded.SelectByID(smart.id));
    ASSERT_TRUE(loaded.rowLoaded());
    EXPECT_EQ(loaded.Name, QStringLiteral("it's mine"));
    ASSERT_EQ(loaded.count, 3);
    // Values come back exactly as typed, apostrophe included, and the in-memory value is left
    // unescaped too.
    EXPECT_EQ(loaded.Value[0], QStringLiteral("O'Brien"));
    EXPECT_EQ(loaded.Field[2], 12);
    EXPECT_EQ(loaded.Value[2], QStringLiteral("2010"));
    EXPECT_EQ(smart.Value[0], QStringLiteral("O'Brien"));
}

TEST_F(SmartCollections, BuildingTheCriteriaLeavesTheValuesForALaterUpdate)
{
    CTSmartColl smart(context());
    fill(smart, {{13, 40, QStringLiteral("it's")}});
    ASSERT_TRUE(smart.Create(QStringLiteral("editor's")));
    CTSmartColl editor(context());
    CSelectBuilder builder;
    // Building the criteria must not rewrite Value, or the following Update would store an altered
    // text.
    ASSERT_TRUE(BuildSmartCollectionCriteria(editor, smart.id, builder));
    EXPECT_EQ(editor.Value[0], QStringLiteral("it's"));
    ASSERT_TRUE(editor.Update());
    EXPECT_EQ(rows(QStringLiteral("select Value from Conditions order by idCondition desc limit 1")),
              QStringList{QStringLiteral("it's")});
}

TEST_F(SmartCollections, ConditionsLoadInIdOrder)
{
    // Conditions are inserted as 9, 2, 5 and linked as 9, 5, 2. Loading orders them by condition
    // id, giving two, five, nine.
    run(QStringLiteral("insert into SmartCollections values (1, 'hand made', 0, '', 0);"
                       "insert into Conditions values (9, 13, 0, 'nine');"
                       "insert into Conditions values (2, 0, 0, 'two');"
                       "insert into Conditions values (5, 8, 0, 'five');"
                       "insert into SmartCollections_has_Conditions values (1, 9);"
                       "insert into SmartCollections_has_Conditions values (1, 5);"
                       "insert into SmartCollections_has_Conditions values (1, 2);"));
    CTSmartColl loaded(context());
    ASSERT_TRUE(loaded.SelectByName(QStringLiteral("hand made")));
    ASSERT_EQ(loaded.count, 3);
    EXPECT_EQ(loaded.Value[0], QStringLiteral("two"));
    EXPECT_EQ(loaded.Value[1], QStringLiteral("five"));
    EXPECT_EQ(loaded.Value[2], QStringLiteral("nine"));
}

TEST_F(SmartCollections, RenameAndDelete)
{
    CTSmartColl smart(context());
    fill(smart, {{13, 0, QStringLiteral("a")}});
    ASSERT_TRUE(smart.Create(QStringLiteral("old")));
    smart.Name = QStringLiteral("new's");
    ASSERT_TRUE(smart.Rename());
    CTSmartColl table(context());
    ASSERT_TRUE(table.SelectByName(QStringLiteral("new's")));
    EXPECT_TRUE(table.rowLoaded());
    // Deleting the collection also removes its link rows, as the zero count shows.
    ASSERT_TRUE(table.DeleteByID(smart.id));
    ASSERT_TRUE(table.SelectAll());
    EXPECT_FALSE(table.rowLoaded());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SmartCollections_has_Conditions")), 0);
}

struct TermCase
{
    const char* name;
    Rule rule;
    // Empty means the rule adds no term at all.
    const char* condition; // the rules' condition; empty: none
    const char* value;     // the value bound to its "?"; null: none
};

class SmartCollectionTerms : public SmartCollections, public testing::WithParamInterface<TermCase>
{};

TEST_P(SmartCollectionTerms, BecomeTheirCondition)
{
    const TermCase& c = GetParam();
    const CSelectBuilder builder = criteria({c.rule});
    const QString text = QString::fromUtf8(c.condition);
    // A null value means a condition with no bound values.
    const BoundSql expected = c.value ? BoundSql(text, {QString::fromUtf8(c.value)}) : BoundSql(text);
    QList<BoundSql> conditions = builder.conditions();
    // Tag and extension rules add their join conditions besides their term; these are removed so
    // only the term is compared.
    conditions.removeAll(BoundSql(QStringLiteral(
        "(Files_has_Tags.Files_idFile = Files.idFile and Files_has_Tags.Tags_idTag = Tags.idTag)")));
    conditions.removeAll(
        BoundSql(QStringLiteral("(Files.FExtensions_idFExtension = FExtensions.idFExtension)")));
    EXPECT_EQ(conditions, text.isEmpty() ? QList<BoundSql>() : QList<BoundSql>{expected});
}

// Text conditions bind the value: Contains wraps it as %value%, BeginsWith and EndsWith add one %,
// and Is uses LIKE with no wildcard. Number conditions 20 to 22 read only a leading number ("25x"
// is 25, " -3" is -3, "1 or 1=1" is 1) and write it into the text. An empty text value becomes an
// is NULL or is not NULL test. An empty number, field 14 or condition 6 adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmartCollectionTerms,
    testing::Values(
        TermCase{"Contains", {13, 0, QStringLiteral("report")}, "(Files.Title LIKE ?)", "%report%"},
        TermCase{"NotContains", {0, 1, QStringLiteral("x")}, "(Files.Author NOT LIKE ?)", "%x%"},
        TermCase{"Is", {1, 2, QStringLiteral("Work")}, "(Files.Category LIKE ?)", "Work"},
        TermCase{"IsNot", {2, 3, QStringLiteral("c")}, "(Files.Comments NOT LIKE ?)", "c"},
        TermCase{"BeginsWith", {8, 4, QStringLiteral("a")}, "(Files.Name LIKE ?)", "a%"},
        TermCase{"EndsWith", {9, 5, QStringLiteral(".pdf")}, "(Files.Path LIKE ?)", "%.pdf"},
        TermCase{"Greater", {10, 20, QStringLiteral("25x")}, "(Files.SizeLo > 25)", nullptr},
        TermCase{"Less", {10, 21, QStringLiteral(" -3")}, "(Files.SizeLo < -3)", nullptr},
        TermCase{"EqualNumberNotText", {10, 22, QStringLiteral("1 or 1=1")}, "(Files.SizeLo = 1)", nullptr},
        TermCase{"EqualText", {12, 40, QStringLiteral("2010")}, "(Tags.Name = ?)", "2010"},
        TermCase{"NotEqualText", {6, 41, QStringLiteral("pdf")}, "(FExtensions.Name <> ?)", "pdf"},
        TermCase{"After", {3, 42, QStringLiteral("2010-01-01")}, "(Files.Added_TmStmp > ?)", "2010-01-01"},
        TermCase{"Before", {4, 43, QStringLiteral("2011")}, "(Files.Created_TmStmp < ?)", "2011"},
        TermCase{"Apostrophe", {11, 0, QStringLiteral("it's")}, "(Files.Subject LIKE ?)", "%it's%"},
        TermCase{"QuoteCannotEscape",
                 {5, 40, QStringLiteral("x') or ('1'='1")},
                 "(Files.Modified_TmStmp = ?)",
                 "x') or ('1'='1"},
        TermCase{"EmptyNotContains", {0, 1, QString()}, "(Files.Author is not NULL)", nullptr},
        TermCase{"EmptyIsNot", {7, 3, QString()}, "(Files.Accessed_TmStmp is not NULL)", nullptr},
        TermCase{"EmptyContains", {13, 0, QString()}, "(Files.Title is NULL)", nullptr},
        TermCase{"EmptyNumber", {10, 20, QString()}, "", nullptr},
        TermCase{"UnknownField", {14, 0, QStringLiteral("x")}, "", nullptr},
        TermCase{"UnknownCondition", {13, 6, QStringLiteral("x")}, "", nullptr}),
    [](const testing::TestParamInfo<TermCase>& info) { return std::string(info.param.name); });

TEST_F(SmartCollections, JoinsAreAddedOnceAndTermsJoinedInOrder)
{
    // Two tag rules add Tags and Files_has_Tags once. The extension rule with condition 99 adds no
    // term, but the extension join from the other extension rule stays. All terms become one
    // BoundSql joined with " and ", and its values follow rule order.
    const CSelectBuilder builder = criteria({{13, 0, QStringLiteral("report")},
                                             {12, 40, QStringLiteral("2010")},
                                             {12, 1, QStringLiteral("x")},
                                             {6, 40, QStringLiteral("pdf")},
                                             {6, 99, QStringLiteral("skipped, but its join stays")}});
    EXPECT_EQ(builder.tables(), (QStringList{QStringLiteral("Tags"), QStringLiteral("Files_has_Tags"),
                                             QStringLiteral("FExtensions")}));
    EXPECT_EQ(
        builder.conditions(),
        (QList<BoundSql>{
            QStringLiteral(
                "(Files_has_Tags.Files_idFile = Files.idFile and Files_has_Tags.Tags_idTag = Tags.idTag)"),
            QStringLiteral("(Files.FExtensions_idFExtension = FExtensions.idFExtension)"),
            BoundSql(QStringLiteral("(Files.Title LIKE ?) and (Tags.Name = ?) and (Tags.Name NOT LIKE ?) "
                                    "and (FExtensions.Name = ?)"),
                     {QStringLiteral("%report%"), QStringLiteral("2010"), QStringLiteral("%x%"),
                      QStringLiteral("pdf")})}));
    EXPECT_TRUE(builder.limits().isEmpty());
}

TEST_F(SmartCollections, LimitIsReadAsANumber)
{
    // "25x" is read as limit 25. With the switch off no limit is added, even with a valid text.
    EXPECT_EQ(criteria({{13, 0, QStringLiteral("a")}}, 1, QStringLiteral("25x")).limits(),
              QStringList{QStringLiteral("limit 25")});
    EXPECT_TRUE(criteria({{13, 0, QStringLiteral("a")}}, 0, QStringLiteral("25")).limits().isEmpty());
}

TEST_F(SmartCollections, RulesThatAreAllSkippedAddNoCondition)
{
    // Both rules are skipped, one for an unknown condition and one for an empty number, so no
    // condition is added.
    CSelectBuilder builder = criteria({{13, 99, QStringLiteral("x")}, {10, 20, QString()}});
    EXPECT_TRUE(builder.conditions().isEmpty());
    builder.AddTable(QStringLiteral("Files"));
    // The statement still runs (and lists every file).
    addFile(QStringLiteral("/a.pdf"));
    // With no condition the statement returns every file; one file is added, so one row comes
    // back.
    EXPECT_EQ(rows(builder.Build()).size(), 1);
}

TEST_F(SmartCollections, UnknownIdGivesFalse)
{
    CSelectBuilder builder;
    CTSmartColl table(context());
    // An unknown id gives false and leaves the builder untouched.
    EXPECT_FALSE(BuildSmartCollectionCriteria(table, 42, builder));
    EXPECT_TRUE(builder.tables().isEmpty());
}

TEST_F(SmartCollections, BuiltStatementSelectsTheExpectedFiles)
{
    const int report2010 =
        addFile(QStringLiteral("/docs/annual report.pdf"), QStringLiteral("Annual Report"));
    const int report2009 = addFile(QStringLiteral("/docs/old report.pdf"), QStringLiteral("Old report"));
    const int letter2010 = addFile(QStringLiteral("/docs/letter.pdf"), QStringLiteral("Letter to O'Brien"));
    addFile(QStringLiteral("/docs/untitled.txt"));
    CTTags tags(&db());
    ASSERT_EQ(AddTagToFile(db(), report2010, tags.FindOrAdd(QStringLiteral("2010"))), 1);
    ASSERT_EQ(AddTagToFile(db(), report2010, tags.FindOrAdd(QStringLiteral("金融"))), 1);
    ASSERT_EQ(AddTagToFile(db(), report2009, tags.FindOrAdd(QStringLiteral("2009"))), 1);
    ASSERT_EQ(AddTagToFile(db(), letter2010, tags.FindOrAdd(QStringLiteral("2010"))), 1);

    struct Case
    {
        std::initializer_list<Rule> rules;
        int limitOn;
        QStringList names;
    };
    // Title and tag rules combined leave only the 2010 report. "o'brien" finds "O'Brien" because
    // SQLite's LIKE ignores ASCII case, and the bound value needs no escaping. The last case turns
    // the limit on with "1", keeping the first of the matching reports.
    const Case cases[] = {
        {{{13, 0, QStringLiteral("report")}, {12, 40, QStringLiteral("2010")}},
         0,
         {QStringLiteral("annual report.pdf")}},
        {{{12, 40, QStringLiteral("2010")}},
         0,
         {QStringLiteral("annual report.pdf"), QStringLiteral("letter.pdf")}},
        {{{13, 0, QStringLiteral("o'brien")}}, 0, {QStringLiteral("letter.pdf")}},
        {{{13, 0, QString()}}, 0, {}}, // empty titles are stored as texts, not NULL
        {{{8, 5, QStringLiteral(".txt")}}, 0, {QStringLiteral("untitled.txt")}},
        {{{13, 0, QStringLiteral("report")}}, 1, {QStringLiteral("annual report.pdf")}},
    };
    for (const Case& c : cases) {
        CTSmartColl smart(context());
        fill(smart, c.rules, c.limitOn, QStringLiteral("1"));
        ASSERT_TRUE(smart.Create(QStringLiteral("case %1").arg(++m_created)));

        CSelectBuilder builder;
        builder.AddColumn(QStringLiteral("Files.Name"));
        builder.AddTable(QStringLiteral("Files"));
        CTSmartColl loader(context());
        ASSERT_TRUE(BuildSmartCollectionCriteria(loader, smart.id, builder));
        // The tag join can repeat a file once per tag, so rows are grouped by file id; ordering by
        // id keeps the expected order fixed.
        builder.AddGroupBy(QStringLiteral("Files.idFile"));
        builder.AddOrderBy(QStringLiteral("Files.idFile"));
        EXPECT_EQ(rows(builder.Build()), c.names) << qPrintable(builder.Build().text());
    }
}

} // namespace
