/*
 * Checks the quick search box against an SQL statement built separately in ExpectedIds. That
 * statement is run on the fixture's library and its ids are compared with the ids the view lists,
 * for each text, field and scope. SetUp makes five files, three tags and a collection holding only
 * the two untagged files. After every routed command the test waits for the panes before
 * comparing.
 */
#include "PaneWait.h"
#include "StoreTestSql.h"
#include "ViewFixture.h"

#include "browser/panes/CollectionPanel.h"
#include "browser/panes/LibraryPanes.h"
#include "browser/panes/TagsPanel.h"

#include "command/CommandIds.h"
#include "store/tables/CollectionItemData.h"

namespace {

using namespace CollectionItemData;

// The quick search's statement as the search box's fields define it, run on the test's library.
QList<int> ExpectedIds(CLibraryDatabase& db, bool inCollection, int field, bool tagsListed,
                       const QString& text)
{
    // Single quotes are doubled for the SQL literal; for example O' becomes '%O''%' in every LIKE.
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Builds a substring match of the form column LIKE '%text%'.
    const auto like = [&](const char* column) {
        return QStringLiteral("%1 LIKE '%").arg(QLatin1String(column)) + quoted + QStringLiteral("%'");
    };
    // Joins each file to its tag rows and keeps those whose tag name matches the text.
    const QString tagMatch =
        QStringLiteral("Files_has_Tags.Files_idFile = Files.idFile and "
                       "Files_has_Tags.Tags_idTag in (select Tags.idTag from Tags where ") +
        like("Tags.Name") + QStringLiteral(")");
    const QString fields = QStringLiteral("(%1) or (%2) or (%3) or (%4) or (%5)")
                               .arg(like("Files.Name"), like("Files.Title"), like("Files.Author"),
                                    like("Files.Subject"), like("Files.Comments"));
    QStringList tables{QStringLiteral("Files")};
    QStringList conditions;
    QString groupBy;
    // Restricts the files to collection 1501 by joining its membership rows.
    if (inCollection) {
        tables << QStringLiteral("Collections_has_Files");
        conditions << QStringLiteral("(Collections_has_Files.Collections_idCollection = 1501 and "
                                     "Collections_has_Files.Files_idFile = Files.idFile)");
    }
    // Field codes: 0 covers the five file columns, plus tag names when tags are listed; 1, 2 and 3
    // are title, author and subject; 4 is tag names. Any other code, such as the 7 the test uses,
    // adds no condition and lists the whole scope.
    switch (field) {
    case 0:
        if (tagsListed) {
            tables << QStringLiteral("Files_has_Tags");
            conditions << QStringLiteral("(") + fields + QStringLiteral(" or (") + tagMatch +
                              QStringLiteral("))");
        } else {
            conditions << QStringLiteral("(") + fields + QStringLiteral(")");
        }
        // The join with Files_has_Tags gives a file one row per tag row, and grouping by idFile
        // folds these back into one row per file.
        groupBy = QStringLiteral(" group by Files.idFile");
        break;
    case 1:
        conditions << like("Files.Title");
        break;
    case 2:
        conditions << like("Files.Author");
        break;
    case 3:
        conditions << like("Files.Subject");
        break;
    case 4:
        tables << QStringLiteral("Files_has_Tags");
        conditions << tagMatch;
        break;
    default:
        break;
    }
    QString sql = QStringLiteral("select Files.idFile from ") + tables.join(QStringLiteral(", "));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    // ListedIds is compared in order, so both sides must be sorted by lower-cased name.
    sql += groupBy + QStringLiteral(" order by lower(Files.Name) asc;");
    return StoreTest::QueryInts(db, sql);
}

// Five files, three of them tagged; the collection 项目 holds only untagged files, so its tags
// pane lists no tag.
class QuickSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto add = [&](const char* name, const char* title, const char* author, const char* subject,
                       const char* comments) {
            FixtureFile f;
            f.name = QString::fromUtf8(name);
            f.path = fixture.dir.path() + "/" + f.name;
            f.title = QString::fromUtf8(title);
            f.author = QString::fromUtf8(author);
            f.subject = QString::fromUtf8(subject);
            f.comments = QString::fromUtf8(comments);
            return fixture.Add(f);
        };
        // O'Neil and the tag O'Brien test quoting. 海滩 appears in a subject, in a file name and as
        // a tag name, and "a" occurs in several names.
        const int a = add("alpha 报告.pdf", "海边", "O'Neil", "", "");
        const int b = add("beta.docx", "", "", "海滩 照片", "");
        const int c = add("gamma.png", "", "", "", "red");
        const int d = add("delta.txt", "", "张三", "", "");
        const int e = add("海滩.txt", "", "", "", "");
        fixture.Execute(
            "insert into Collections (idCollection, Name, idParentCollection) values (1501, '项目', -1);");
        fixture.Execute("insert into Tags (idTag, Name) values (1200, '海滩');");
        fixture.Execute("insert into Tags (idTag, Name) values (1201, '红');");
        fixture.Execute("insert into Tags (idTag, Name) values (1202, 'O''Brien');");
        // Rows are (file, tag): alpha has 海滩 and 红, beta has O'Brien and gamma has 海滩; delta and
        // the 海滩 file have none.
        for (const auto& [file, tag] : {std::pair{a, 1200}, {a, 1201}, {b, 1202}, {c, 1200}})
            fixture.Execute(QStringLiteral("insert into Files_has_Tags values (%1, %2);").arg(file).arg(tag));
        // Only the two untagged files join the collection.
        for (const int file : {d, e})
            fixture.Execute(QStringLiteral("insert into Collections_has_Files values (1501, %1);").arg(file));
        ASSERT_TRUE(fixture.Open());
        panes = fixture.view->PaneSet();
        // Panes fill in after opening, so the test waits for them before any search.
        ASSERT_TRUE(WaitForPanes(panes));
    }

    ViewFixture fixture;
    LibraryPanes* panes = nullptr;
};

TEST_F(QuickSearchTest, TheListHoldsWhatTheSearchStatementGivesForEveryFieldWithAndWithoutListedTags)
{
    // "O'" tests quoting and "zz" matches nothing.
    const char* texts[] = {"海滩", "红", "O'", "a", "zz"};
    for (const bool inCollection : {false, true}) {
        const quint32 item = inCollection ? 1502 : kAllFiles;
        // The scope is selected both in the collections pane and in the view.
        ASSERT_TRUE(panes->Collections()->SelectItemData(item));
        fixture.view->SetSelectedCollectionItem(item);
        for (const char* text : texts) {
            for (const int field : {0, 1, 2, 3, 4, 7}) {
                SCOPED_TRACE(QStringLiteral("%1 field %2 in %3")
                                 .arg(QString::fromUtf8(text))
                                 .arg(field)
                                 .arg(item)
                                 .toStdString());
                fixture.browserHost.search = QString::fromUtf8(text);
                fixture.browserHost.field = field;
                fixture.view->RouteCommand(Cmd::SearchBox);
                ASSERT_TRUE(WaitForPanes(panes));
                // The pane lists tags exactly where the scope holds tagged files.
                EXPECT_EQ(panes->Tags()->ListsAnyTag(), !inCollection);
                // tagsListed is passed as !inCollection, which is the state the pane was just
                // checked to have.
                EXPECT_EQ(fixture.ListedIds(), ExpectedIds(fixture.doc->Database(), inCollection, field,
                                                           !inCollection, fixture.browserHost.search));
            }
        }
    }
}

TEST_F(QuickSearchTest, SearchingATagsNameOverAllFieldsListsItsFiles)
{
    fixture.browserHost.search = QStringLiteral("红");
    fixture.view->RouteCommand(Cmd::SearchBox);
    ASSERT_TRUE(WaitForPanes(panes));
    // No file field holds 红 (gamma's comment is "red"), so alpha can only be found through its tag
    // name.
    EXPECT_EQ(fixture.Column(0), QStringList{"alpha 报告.pdf"});
}

} // namespace
