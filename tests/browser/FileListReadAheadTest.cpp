/*
 * Tests that the file list model reads pages ahead on a worker and shows them without reading them
 * itself, and that a page read before its data, order or filter changed is dropped and read again.
 * The fixture builds a library of six pages of files titled "Title i", with every third file
 * tagged. It opens a document over that library and reloads the model in Details mode. CacheHint
 * drives the model, WaitUntilIdle lets the worker finish before any count is checked, and
 * ReadsHere counts the reads done on the calling thread. Fresh reads the same row through a second
 * document so that every text can be compared; the last test drives FileListReadAhead directly
 * with its generation, stamp and page arguments.
 */
#include "BrowserTestHost.h"
#include "LibraryFixture.h"
#include "StoreTestSql.h"

#include "browser/document/LibraryDoc.h"
#include "browser/filelist/FileListColumns.h"
#include "browser/filelist/FileListModel.h"
#include "browser/filelist/FileListReadAhead.h"
#include "store/tables/FileListQuery.h"
#include "store/tables/RowLoading.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

constexpr int kPage = FileListRows::kPageSize;
// Six pages, so a hint on the first rows lets the read-ahead cover the whole rest of the list, and
// the first test can check every row against a single read here.
constexpr int kFiles = 6 * kPage;
// A row of the second page, the first one read ahead.
constexpr int kRowAhead = kPage + 6;

// Every value a row shows, as text.
QStringList Texts(const _CTFiles_Entry& e)
{
    // The load flags and idFile are compared too, so a row taken from the read-ahead must match a
    // row loaded directly in those fields as well as in its visible texts.
    QStringList texts = {e.Path,     e.Name,     e.Title,    e.Subject,        e.Author,
                         e.Category, e.Comments, e.tagsText, e.collectionsText};
    for (qint64 value :
         {qint64(e.loaded), qint64(e.rowRead), qint64(e.checkedOut), qint64(e.idFile), qint64(e.sizeHi),
          qint64(e.sizeLo), qint64(e.createdLo), qint64(e.modifiedLo), qint64(e.accessedLo),
          qint64(e.addedLo), qint64(e.attributes), qint64(e.missingFlag), qint64(e.extensionId)})
        texts << QString::number(value);
    return texts;
}

class FileListReadAheadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.path() + "/ReadAhead.twk";
        ASSERT_TRUE(CreateFixtureLibrary(path));
        {
            CLibraryDatabase db;
            ASSERT_TRUE(db.OpenConnection(path));
            StoreTest::Execute(db, "begin");
            StoreTest::Execute(db, "insert into Tags (idTag, Name) values (900, 'tagged')");
            for (int i = 0; i < kFiles; ++i) {
                FixtureFile f;
                // Names are padded to four digits so that name order follows i ("file 0009" before
                // "file 0010"); the checks that row r shows "Title r" rely on this.
                f.name = QStringLiteral("file %1.pdf").arg(i, 4, 10, QLatin1Char('0'));
                f.path = QStringLiteral("/docs/") + f.name;
                f.title = QStringLiteral("Title %1").arg(i);
                f.sizeLo = quint32(i * 31);
                f.createdHi = 31000000;
                f.createdLo = quint32(i);
                const int id = AddFixtureFile(db, f);
                // Every third file gets the tag, so tagsText is empty on some rows and filled on
                // others, and both kinds are compared.
                if (i % 3 == 0)
                    StoreTest::Execute(db,
                                       QStringLiteral("insert into Files_has_Tags values (%1, 900)").arg(id));
            }
            StoreTest::Execute(db, "commit");
        }
        // The document is opened only after the commit, so its list holds all kFiles rows.
        doc = std::make_unique<CLibraryDoc>(path, host, host.properties);
        ASSERT_TRUE(doc->IsOpen());
        model.SetDocument(doc.get());
        Reload(FileListFilter());
    }
    void TearDown() override { model.SetDocument(nullptr); }

    void Reload(const FileListFilter& filter)
    {
        // The model is told of the reload before the document's rows are refilled from the filter.
        model.BeginReload();
        ASSERT_TRUE(FillFileEntries(*doc, filter));
        model.SetViewMode(FileListModel::Details);
    }
    QString Shown(int row, int column)
    {
        return model.data(model.index(row, column), Qt::DisplayRole).toString();
    }
    // The row's texts as another library document reads them now, in the same list.
    QStringList Fresh(int row)
    {
        // The second document is made on first use and reads through its own connection. Giving it
        // the ids of the row's page makes the page-relative index address the same file: row kPage
        // + 6 is page 1, index 6.
        if (!reference)
            reference = std::make_unique<CLibraryDoc>(path, host, host.properties);
        reference->Rows().SetIds(doc->Rows().PageIds(row / kPage));
        RowLoading::LoadRows(*reference, row % kPage, row % kPage);
        return Texts(*reference->Rows().Held(row % kPage));
    }

    BrowserTestHost host;
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<CLibraryDoc> doc;
    std::unique_ptr<CLibraryDoc> reference;
    FileListModel model;
};

TEST_F(FileListReadAheadTest, PagesReadAheadAreShownWithoutAReadHere)
{
    // A hint over the first 40 rows makes the model read them itself once and then hand the pages
    // after them to the worker.
    model.CacheHint(0, 39);
    EXPECT_EQ(model.ReadsHere(), 1);
    ASSERT_NE(model.ReadAhead(), nullptr);
    model.ReadAhead()->WaitUntilIdle();
    // The rest of the first page and the five pages after it.
    EXPECT_EQ(model.ReadAhead()->PagesReady(), 6);
    // ReadsHere must still be 1 after every row has been shown, so each row past the first screen
    // came from a page the worker read and the model took, six pages in all.
    for (int row = 0; row < kFiles; ++row) {
        ASSERT_EQ(Shown(row, FileListColumns::Title), QStringLiteral("Title %1").arg(row)) << row;
        ASSERT_EQ(Texts(*doc->Rows().Held(row)), Fresh(row)) << row;
    }
    EXPECT_EQ(model.ReadsHere(), 1);
    EXPECT_EQ(model.ReadAhead()->PagesRead(), 6);
}

TEST_F(FileListReadAheadTest, ScrollingUpReadsThePagesAbove)
{
    // Jumping to the end and then one step up makes the model read those rows itself; readsBefore
    // counts those reads so that the loop below can check that it adds none.
    model.CacheHint(kFiles - 20, kFiles - 1);
    model.CacheHint(kFiles - 80, kFiles - 41);
    const int readsBefore = model.ReadsHere();
    // Up a page at a time, as a view scrolls: each page was read ahead by the step below it.
    for (int first = kFiles - kPage - 80; first >= 0; first -= kPage) {
        // Waiting before each hint lets the worker finish the page that the previous, lower hint
        // asked for, so the new hint finds its rows ready.
        model.ReadAhead()->WaitUntilIdle();
        model.CacheHint(first, first + 39);
        EXPECT_EQ(model.ReadsHere(), readsBefore) << first;
    }
    // Pages read ahead show what the library holds (going back down may read again what the list
    // let go of meanwhile).
    for (int row = 0; row < kFiles; ++row)
        ASSERT_EQ(Shown(row, FileListColumns::Title), QStringLiteral("Title %1").arg(row)) << row;
}

// Declared early because Change::apply takes a StaleReadAhead by reference.
class StaleReadAhead;

// What happens between the read-ahead's request and the row being shown.
struct Change
{
    const char* name;
    // Called with the fixture and the id of row kRowAhead taken before the change, so a write hits
    // the row whose page was read ahead.
    std::function<void(StaleReadAhead&, int idFile)> apply;
    // The title the row shows afterwards.
    QString expected;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const Change& change, std::ostream* os)
{
    *os << change.name;
}

// Makes public what the Change lambdas need, since they are not members and cannot reach the
// fixture's protected members.
class StaleReadAhead : public FileListReadAheadTest,
                       public ::testing::WithParamInterface<std::tuple<Change, bool>>
{
public:
    using FileListReadAheadTest::Reload;
    CLibraryDoc& Doc() { return *doc; }
    const QString& Path() const { return path; }
};

void Update(CLibraryDatabase& db, int idFile)
{
    // The id is bound to the "?" parameter rather than pasted into the SQL text.
    StoreTest::Execute(
        db, BoundSql(QStringLiteral("update Files set Title = 'changed' where idFile = ?;"), {idFile}));
}

// Each change makes the page read ahead for row kRowAhead stale in its own way: a write on the
// document's connection, a write on another connection, a write followed by a reload, a new order,
// and a new filter.
const Change kChanges[] = {
    {"own_write", [](StaleReadAhead& t, int id) { Update(t.Doc().Database(), id); },
     QStringLiteral("changed")},
    {"other_connection_write",
     [](StaleReadAhead& t, int id) {
         CLibraryDatabase other;
         ASSERT_TRUE(other.OpenConnection(t.Path()));
         Update(other, id);
     },
     QStringLiteral("changed")},
    {"reload_after_a_write",
     [](StaleReadAhead& t, int id) {
         CLibraryDatabase other;
         ASSERT_TRUE(other.OpenConnection(t.Path()));
         Update(other, id);
         t.Reload(FileListFilter());
     },
     QStringLiteral("changed")},
    {"sort",
     [](StaleReadAhead& t, int) {
         FileListFilter byNameDown;
         byNameDown.ascending = false;
         // In descending name order, row 0 is file kFiles - 1, so row kRowAhead is file kFiles - 1
         // - kRowAhead.
         t.Reload(byNameDown);
     },
     QStringLiteral("Title %1").arg(kFiles - 1 - kRowAhead)},
    {"filter",
     [](StaleReadAhead& t, int) {
         FileListFilter filter;
         // Assuming a substring match, the matches in name order are files 0001, then 0010 to
         // 0019, then 0100 onward, so any row past those eleven shows Title 100 + row - 11.
         filter.searchText = QStringLiteral("Title 1");
         t.Reload(filter);
     },
     // Title 1, Title 10..19, Title 100..199: the 71st of them.
     QStringLiteral("Title %1").arg(100 + kRowAhead - 11)},
};

TEST_P(StaleReadAhead, APageReadBeforeTheChangeIsNeverShown)
{
    const auto& [change, answeredFirst] = GetParam();
    model.CacheHint(0, 39);
    // When true, the worker has finished and the page lies ready but stale when the change comes;
    // when false, the change can land while the request is still being answered.
    if (answeredFirst)
        model.ReadAhead()->WaitUntilIdle();
    change.apply(*this, doc->Rows().IdAt(kRowAhead));
    model.ReadAhead()->WaitUntilIdle();
    // After the change, showing the row must cost exactly one read here, which proves the stale
    // page was refused, and the held texts must match a fresh read.
    const int readsBefore = model.ReadsHere();
    EXPECT_EQ(Shown(kRowAhead, FileListColumns::Title), change.expected);
    EXPECT_EQ(model.ReadsHere(), readsBefore + 1);
    EXPECT_EQ(Texts(*doc->Rows().Held(kRowAhead)), Fresh(kRowAhead));
}

// Combine runs each change both before and after the worker answers, and names each test after the
// change with a suffix for the timing.
INSTANTIATE_TEST_SUITE_P(Changes, StaleReadAhead,
                         ::testing::Combine(::testing::ValuesIn(kChanges), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Change, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_after_the_answer" : "_before_the_answer");
                         });

TEST_F(FileListReadAheadTest, TheWorkerReadsThroughAConnectionOfItsOwn)
{
    const int id = doc->Rows().IdAt(kRowAhead);
    // The stamp is taken outside any transaction, and a stamp outside a transaction compares equal
    // to itself.
    const FileListRows::DataStamp before = FileListRows::Stamp(doc->Database());
    EXPECT_TRUE(before.Same(before));
    StoreTest::Execute(doc->Database(), "begin");
    Update(doc->Database(), id);
    // Inside a transaction no stamp is the same as another: nothing read ahead is taken.
    const FileListRows::DataStamp inside = FileListRows::Stamp(doc->Database());
    EXPECT_FALSE(inside.Same(inside));
    // This read-ahead gets only the library's path, so it has to open a connection of its own.
    FileListReadAhead ahead(path);
    // The request asks, under generation 7 and the stamp taken before the write, for page 3
    // holding the single file id.
    ahead.Request(7, before, {{3, {id}}});
    ahead.WaitUntilIdle();
    // The page is taken before the rollback, while the uncommitted write is still pending on the
    // document's connection.
    std::optional<std::vector<_CTFiles_Entry>> page = ahead.Take(7, before, 3);
    StoreTest::Execute(doc->Database(), "rollback");
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->size(), 1u);
    // The worker's connection does not see the window's uncommitted write.
    EXPECT_EQ(page->front().Title, QStringLiteral("Title %1").arg(kRowAhead));
    // Taken once; another generation or stamp gets nothing.
    EXPECT_FALSE(ahead.Take(7, before, 3).has_value());
    ahead.Request(7, before, {{3, {id}}});
    ahead.WaitUntilIdle();
    // Takes with the wrong generation or the wrong stamp return nothing but leave the page in
    // place: the matching take after them still succeeds.
    EXPECT_FALSE(ahead.Take(8, before, 3).has_value());
    EXPECT_FALSE(ahead.Take(7, inside, 3).has_value());
    EXPECT_TRUE(ahead.Take(7, before, 3).has_value());
}

} // namespace
