/*
 * Checks that switching a browser column to another dimension and back keeps the file list in
 * agreement with the pane's selection criteria. The fixture library gets six files spread over two
 * categories, two subjects, two authors and two types. For each column the test chooses values
 * beside and in it, swaps the column to titles, and compares the listed ids with a query built
 * from the browser's criteria, then swaps back and compares again.
 */
#include "PaneWait.h"
#include "StoreTestSql.h"
#include "ViewFixture.h"

#include "browser/panes/BrowserPanel.h"
#include "browser/panes/LibraryPanes.h"

#include "store/tables/PaneQueries.h"

namespace {

// Five files over two categories, two subjects, two authors and two types, so that every column
// keeps values to choose whatever is chosen to its left.
class BrowserDimensionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture.Execute(
            "insert into FExtensions (idFExtension, Name, MFilters_idMfilter) values (901, 'txt', 2);");
        fixture.Execute(
            "insert into FExtensions (idFExtension, Name, MFilters_idMfilter) values (902, 'pdf', 2);");
        auto add = [&](const char* name, const char* category, const char* subject, const char* author,
                       int type) {
            FixtureFile f;
            f.name = QString::fromUtf8(name);
            f.path = fixture.dir.path() + "/" + f.name;
            // Titles are the first letter of each name, so every file has its own title value.
            f.title = f.name.left(1);
            f.category = QString::fromUtf8(category);
            f.subject = QString::fromUtf8(subject);
            f.author = QString::fromUtf8(author);
            f.extensionId = type;
            fixture.Add(f);
        };
        add("a.txt", "财务", "S1", "A", 901);
        add("b.txt", "财务", "S1", "A", 901);
        add("c.pdf", "财务", "S1", "B", 902);
        add("d.pdf", "工作", "S2", "B", 902);
        add("e.txt", "工作", "S1", "A", 901);
        add("f.pdf", "财务", "S1", "A", 902);
        ASSERT_TRUE(fixture.Open());
        panes = fixture.view->PaneSet();
        ASSERT_TRUE(WaitForPanes(panes));
    }
    // The files the pane's criteria select, in the list's order.
    QList<int> PaneIds()
    {
        const BoundSql criteria = panes->Browser()->Criteria(true);
        BoundSql sql = QStringLiteral("select Files.idFile from Files");
        // Empty criteria restrict nothing, so the query then returns every file.
        if (!criteria.isEmpty())
            sql = sql + QStringLiteral(" where ") + criteria;
        // Ordered by the lowercased name to match the list's order, so both id lists compare
        // element by element.
        return StoreTest::QueryInts(fixture.doc->Database(),
                                    sql + QStringLiteral(" order by lower(Files.Name) asc;"));
    }

    ViewFixture fixture;
    LibraryPanes* panes = nullptr;
};

TEST_F(BrowserDimensionTest, ChangingAColumnsDimensionLeavesTheListAndThePaneInAgreement)
{
    // The initial columns: category, subject, author, file type.
    const char* chosen[CBrowserPanel::kColumns] = {"财务", "S1", "A", "txt"};
    CBrowserPanel* browser = panes->Browser();
    for (int column = 0; column < CBrowserPanel::kColumns; ++column) {
        SCOPED_TRACE(column);
        // Starts each column from the same selection state rather than the previous column's
        // choices.
        browser->SelectAllItems();
        ASSERT_TRUE(WaitForPanes(panes));
        // A selection left of the column (it stays), in it and right of it (both go).
        for (int c = qMax(0, column - 1); c <= qMin(column + 1, CBrowserPanel::kColumns - 1); ++c) {
            browser->SelectValues(c, {QString::fromUtf8(chosen[c])});
            ASSERT_TRUE(WaitForPanes(panes));
            ASSERT_EQ(browser->List(c)->SelectedRows().size(), 1);
            // A selected row other than 0 shows that a value, not row 0, was chosen.
            ASSERT_NE(browser->List(c)->SelectedRows().first(), 0);
        }
        const QList<int> before = fixture.ListedIds();
        browser->SetDimension(column, PaneQueries::Title);
        ASSERT_TRUE(WaitForPanes(panes));
        // This column and every one to its right must be back to row 0 alone, while the choice to
        // its left stays.
        for (int c = column; c < CBrowserPanel::kColumns; ++c)
            EXPECT_EQ(browser->List(c)->SelectedRows(), QList<int>{0}) << "column " << c;
        EXPECT_EQ(fixture.ListedIds(), PaneIds());
        // Dropping selections only widens the filter, so the list cannot shrink.
        EXPECT_GE(fixture.ListedIds().size(), before.size());
        // Restores the column's initial dimension, following the order of the initial columns
        // named above.
        browser->SetDimension(column, column == 0   ? PaneQueries::Category
                                      : column == 1 ? PaneQueries::Subject
                                      : column == 2 ? PaneQueries::Author
                                                    : PaneQueries::FileType);
        ASSERT_TRUE(WaitForPanes(panes));
        EXPECT_EQ(fixture.ListedIds(), PaneIds());
    }
}

} // namespace
