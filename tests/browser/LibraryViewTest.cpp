/*
 * Tests the library browser's file list against a fixture library whose rows, columns, settings
 * and host callbacks the tests script and then inspect. The fixture class fills six files whose
 * ranks differ in every column, so one sort check per column and direction can tell the orders
 * apart. The other tests each build their own fixture: they cover view modes, lazy row loading,
 * saving the column layout to QSettings, mode settings, drops, row menus, the handling of files
 * gone from disk, status text, and command enabling. Most tests call Open only after editing the
 * database, because the view reads the library's state when it opens.
 */
#include "StoreTestSql.h"
#include "ViewFixture.h"

#include "browser/filelist/FileListColumns.h"
#include "browser/window/LibraryCommands.h"
#include "command/CommandIds.h"
#include "store/files/FileTime.h"
#include "store/tables/CollectionItemData.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>
#include <QTableView>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kFiles = 6; // the last one's type has no FExtensions row

// The rank of file i in column c; every column orders the files differently.
int Rank(int column, int file)
{
    // The multiplier 3 shares no factor with 5, so for each column files 0..4 take every rank 0..4
    // exactly once. Column 0 gives files 0..4 the ranks 0, 3, 1, 4, 2, and column 1 gives them 1,
    // 4, 2, 0, 3. File 5 is pinned to rank 5, so it sorts last ascending and first descending.
    return file == kFiles - 1 ? kFiles - 1 : (file * 3 + column) % (kFiles - 1);
}

QString Text(const char* prefix, int rank)
{
    // Alternating letter case: the list orders without case.
    QString text = QString::fromLatin1(prefix) + QString::number(rank);
    // Even ranks come out upper case: rank 0 gives "N0" and rank 1 gives "n1". A case-sensitive
    // sort would put "N0", "N2", "N4" before "n1" and "n3", so only an order that ignores case
    // matches the ranks.
    return rank % 2 == 0 ? text.toUpper() : text;
}

// Each test starts from six files, each carrying a distinct value in every column, and from
// `names`, which holds the file names in insertion order.
class LibraryViewTest : public ::testing::Test
{
protected:
    // The fixture's database is edited before Open, so the view loads the files, tags, collections
    // and extensions written here.
    void SetUp() override
    {
        // Clearing the profile makes every test open with no saved column widths or order from an
        // earlier run.
        QSettings(QStringLiteral("Pellam Software"), QStringLiteral("沛澜智慧文档管理")).clear();
        fixture.Execute("delete from FExtensions");
        // Only ranks 0..4 get an extension row, with ids 100..104. The last file points at 99999,
        // which is left unmatched.
        for (int r = 0; r < kFiles - 1; ++r)
            fixture.Execute(QStringLiteral("insert into FExtensions (idFExtension, Name, MFilters_idMfilter) "
                                           "values (%1, '%2', 2)")
                                .arg(100 + r)
                                .arg(Text("e", r)));
        for (int i = 0; i < kFiles; ++i) {
            FixtureFile f;
            f.name = Text("n", Rank(0, i)) + ".pdf";
            f.title = Text("t", Rank(1, i));
            f.author = Text("a", Rank(2, i));
            f.subject = Text("s", Rank(3, i));
            // Each column's value comes from that column's rank, so the rank index used here must
            // equal the FileListColumns index that Expected sorts on.
            f.extensionId = i == kFiles - 1 ? 99999 : 100 + Rank(6, i);
            const int size = Rank(7, i);
            // The size splits into a high part and a low part so that ordering by (hi, lo) follows
            // the rank. Rank 3 gives hi 1 with a nonzero lo, and rank 2 gives hi 1 with lo 0, so
            // rank 3 sorts above rank 2.
            f.sizeHi = quint32(size / 2);
            f.sizeLo = size % 2 ? 0xF0000000u : 0u;
            f.category = Text("k", Rank(8, i));
            f.path = QStringLiteral("/docs/") + Text("p", Rank(9, i));
            // The times use the same high/low split: rank r gives hi 31000000 + r/2, and the low
            // part is set only for odd r.
            auto time = [&](int column, quint32& hi, quint32& lo) {
                const int r = Rank(column, i);
                hi = quint32(31000000 + r / 2);
                lo = r % 2 ? 0x80000000u : 0u;
            };
            time(10, f.createdHi, f.createdLo);
            time(11, f.modifiedHi, f.modifiedLo);
            time(12, f.addedHi, f.addedLo);
            time(13, f.accessedHi, f.accessedLo);
            // The six values increase from left to right, so numeric order by attribute matches
            // rank order.
            const quint32 attributes[kFiles] = {0x1, 0x2, 0x4, 0x20, 0x21, 0x80};
            f.attributes = attributes[Rank(14, i)];
            f.comments = Text("m", Rank(15, i));
            const int id = fixture.Add(f);
            // Offsetting the ids by 1000 gives each file its own tag and its own collection, so
            // the tag and collection columns hold one ranked name per file.
            fixture.Execute(QStringLiteral("insert into Tags (idTag, Name) values (%1, '%2')")
                                .arg(id + 1000)
                                .arg(Text("g", Rank(4, i))));
            fixture.Execute(
                QStringLiteral("insert into Files_has_Tags values (%1, %2)").arg(id).arg(id + 1000));
            fixture.Execute(QStringLiteral("insert into Collections (idCollection, Name) values (%1, '%2')")
                                .arg(id + 1000)
                                .arg(Text("c", Rank(5, i))));
            fixture.Execute(
                QStringLiteral("insert into Collections_has_Files values (%1, %2)").arg(id + 1000).arg(id));
            names << f.name;
        }
        // When it fails inside SetUp, the assertion ends only SetUp, and gtest then skips the test
        // body.
        ASSERT_TRUE(fixture.Open());
    }

    // The names in the order the column's ranks give.
    QStringList Expected(int column, bool ascending) const
    {
        QList<int> files;
        for (int i = 0; i < kFiles; ++i) {
            // The test expects the file whose type has no FExtensions row to be missing from the
            // list when it is sorted by Type, so that file is dropped here.
            if (column != FileListColumns::Type || i != kFiles - 1)
                files << i;
        }
        // No two files share a rank within a column, so the comparator never sees ties and the
        // expected order is unique.
        std::sort(files.begin(), files.end(), [&](int a, int b) {
            return ascending ? Rank(column, a) < Rank(column, b) : Rank(column, a) > Rank(column, b);
        });
        QStringList ordered;
        for (int i : files)
            ordered << names[i];
        return ordered;
    }

    ViewFixture fixture;
    QStringList names;
};

TEST_F(LibraryViewTest, SortsByEveryColumnBothWays)
{
    // Every column is sorted in both directions. The header's sort indicator must follow each
    // call, and the Name column must come out in that column's rank order.
    for (int column = 0; column < FileListColumns::kCount; ++column) {
        for (bool ascending : {true, false}) {
            fixture.List()->Sort(column, ascending);
            EXPECT_EQ(fixture.List()->Header()->sortIndicatorSection(), column);
            EXPECT_EQ(fixture.Column(FileListColumns::Name), Expected(column, ascending))
                << "column " << column << (ascending ? " asc" : " desc");
        }
    }
}

TEST_F(LibraryViewTest, HeaderClickSortsAndASecondClickReverses)
{
    QHeaderView* header = fixture.List()->Header();
    // Five pixels into the Title section's visible position, so the press and release land on that
    // section.
    const int x = header->sectionViewportPosition(FileListColumns::Title) + 5;
    auto click = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, 5), header->mapToGlobal(QPointF(x, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, 5), header->mapToGlobal(QPointF(x, 5)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &release);
    };
    click();
    // The test does not assume which direction the first click picks. It only checks that the
    // order matches that direction and that a second click flips it.
    const bool firstAscending = fixture.List()->SortAscending();
    EXPECT_EQ(fixture.List()->SortColumn(), FileListColumns::Title);
    EXPECT_EQ(fixture.Column(FileListColumns::Name), Expected(FileListColumns::Title, firstAscending));
    click();
    EXPECT_NE(fixture.List()->SortAscending(), firstAscending);
    EXPECT_EQ(fixture.Column(FileListColumns::Name), Expected(FileListColumns::Title, !firstAscending));
}

TEST_F(LibraryViewTest, ThreeViewsShowTheSameRows)
{
    struct Mode
    {
        int mode;
        bool table;
        QSize icon;
    };
    // Each mode gives the view class and the icon size the switch is expected to produce; only
    // Details uses a table.
    const Mode modes[] = {{CLibraryView::Icons, false, {32, 32}},
                          {CLibraryView::Thumbnails, false, {100, 100}},
                          {CLibraryView::Details, true, {18, 18}}};
    const QStringList before = fixture.Column(FileListColumns::Name);
    for (const Mode& m : modes) {
        fixture.view->SetViewMode(m.mode);
        fixture.view->RefreshLibraryView();
        EXPECT_EQ(fixture.view->ViewMode(), m.mode);
        QAbstractItemView* current = fixture.List()->CurrentView();
        EXPECT_EQ(qobject_cast<QTableView*>(current) != nullptr, m.table);
        EXPECT_EQ(current->iconSize(), m.icon);
        EXPECT_TRUE(current->isVisible());
        EXPECT_EQ(fixture.Column(FileListColumns::Name), before);
        // Rows come back unloaded after a switch and are loaded as they are shown.
        current->viewport()->repaint();
        // Repainting the viewport is what loads the first row, so its loaded flag and decoration
        // are read only after the paint.
        EXPECT_TRUE(fixture.Model()->data(fixture.Model()->index(0, 0), FileListModel::LoadedRole).toBool());
        EXPECT_FALSE(fixture.Model()->data(fixture.Model()->index(0, 0), Qt::DecorationRole).isNull());
    }
}

TEST_F(LibraryViewTest, DatesShowTheAddedTimeWithoutConvertingItAgain)
{
    // 23:30 on 1 January 2026: file times are UTC, the added time is already the local clock.
    const QDateTime instant(QDate(2026, 1, 1), QTime(23, 30), Qt::UTC);
    // At 23:30 UTC, the expectations hold only where the local zone is at least half an hour ahead
    // of UTC. There, converting to local time moves Created to the next day, while Added shows the
    // stored day unchanged.
    const FILETIME stamp = DateTimeToFileTime(instant);
    fixture.Execute(
        QStringLiteral("update Files set CreatedHi = %1, CreatedLo = %2, AddedHi = %1, AddedLo = %2")
            .arg(stamp.dwHighDateTime)
            .arg(stamp.dwLowDateTime));
    fixture.view->RefreshLibraryView();
    EXPECT_EQ(fixture.Column(FileListColumns::Created).first(), QStringLiteral("02 一月 2026"));
    EXPECT_EQ(fixture.Column(FileListColumns::Added).first(), QStringLiteral("01 一月 2026"));
}

TEST_F(LibraryViewTest, RowsAreWrittenByIdWhenFilesChangeMeanwhile)
{
    fixture.view->RefreshLibraryView();
    // The rows are kept by reference, so their loaded state and contents can be read after the
    // cache hint below without refreshing the list.
    const FileListRows& rows = fixture.doc->Rows();
    ASSERT_EQ(rows.Count(), kFiles);
    // Between the reload and the first paint the second file is deleted and a new one added.
    const int gone = rows.IdAt(1);
    fixture.Execute(QStringLiteral("delete from Files where idFile = %1").arg(gone));
    FixtureFile newcomer;
    newcomer.name = "aaa-newcomer.pdf";
    newcomer.path = "/docs/newcomer";
    fixture.Add(newcomer);
    // The rows were fixed at the last refresh. Loading them must look up each held id: the deleted
    // id comes back with an empty name, and the newly added file gets no row.
    fixture.Model()->CacheHint(0, kFiles - 1);
    QStringList shown;
    for (int row = 0; row < rows.Count(); ++row) {
        ASSERT_TRUE(rows.IsLoaded(row)) << row;
        const _CTFiles_Entry& e = *rows.Held(row);
        if (e.idFile == gone)
            EXPECT_TRUE(e.Name.isEmpty());
        else
            shown << e.Name;
    }
    QStringList expected = Expected(0, true);
    expected.removeAt(1);
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(shown.contains("aaa-newcomer.pdf"));
}

TEST_F(LibraryViewTest, HintsLoadOnlyTheirRangeUpToTheLastRow)
{
    fixture.view->RefreshLibraryView();
    // The range runs past the six rows, so loading is clipped to the last row. Rows 0..3 must stay
    // unloaded.
    fixture.Model()->CacheHint(4, 100);
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(fixture.doc->Rows().IsLoaded(i), i >= 4) << i;
}

TEST_F(LibraryViewTest, ColumnsToggleResetAndPersistUnderHeaders)
{
    CLibraryView* view = fixture.view;
    // Category starts hidden at width 0, and toggling it shows it at 100. Path is toggled off, and
    // the column order is reversed before the view closes.
    EXPECT_EQ(fixture.List()->ColumnWidth(FileListColumns::Category), 0);
    view->OnToggleColumn(FileListColumns::Category);
    EXPECT_EQ(fixture.List()->ColumnWidth(FileListColumns::Category), 100);
    view->OnToggleColumn(FileListColumns::Category);
    EXPECT_EQ(fixture.List()->ColumnWidth(FileListColumns::Category), 0);
    view->OnToggleColumn(FileListColumns::Path);
    QList<int> moved = fixture.List()->ColumnOrder();
    std::reverse(moved.begin(), moved.end());
    fixture.List()->SetColumnOrder(moved);

    fixture.Close();
    QSettings profile(QStringLiteral("Pellam Software"), QStringLiteral("沛澜智慧文档管理"));
    // Closing writes the layout. Both toggled-off columns are saved as 0 under the keys numbered
    // one above their column index, and the order is saved as 64 bytes.
    EXPECT_EQ(profile.value("Headers/Header9").toInt(), 0);
    EXPECT_EQ(profile.value("Headers/Header10").toInt(), 0);
    EXPECT_EQ(profile.value("Headers/ColumnsOrder").toByteArray().size(), 64);

    ASSERT_TRUE(fixture.Open());
    EXPECT_EQ(fixture.List()->ColumnWidth(FileListColumns::Category), 0);
    EXPECT_EQ(fixture.List()->ColumnWidth(FileListColumns::Path), 0);
    EXPECT_EQ(fixture.List()->ColumnOrder(), moved);

    // A reset restores each column's default width and the natural order. Reopening must keep that
    // order and show Category at 100, not the 0 it had on the first open.
    fixture.view->OnResetColumns();
    QList<int> natural;
    for (int c = 0; c < FileListColumns::kCount; ++c) {
        natural << c;
        EXPECT_EQ(fixture.List()->ColumnWidth(c), FileListColumns::kColumns[c].defaultWidth) << c;
    }
    EXPECT_EQ(fixture.List()->ColumnOrder(), natural);
    fixture.Close();
    ASSERT_TRUE(fixture.Open());
    EXPECT_EQ(fixture.List()->ColumnOrder(), natural);
    EXPECT_EQ(fixture.List()->ColumnWidth(FileListColumns::Category), 100);
}

TEST_F(LibraryViewTest, AColumnsOrderOfAnotherSizeIsIgnored)
{
    fixture.Close();
    // This value is sized as fifteen four-byte entries, not the 64 bytes that a close writes.
    // Opening must ignore it and fall back to the natural order.
    QByteArray fifteen(15 * 4, '\0');
    QSettings(QStringLiteral("Pellam Software"), QStringLiteral("沛澜智慧文档管理"))
        .setValue("Headers/ColumnsOrder", fifteen);
    ASSERT_TRUE(fixture.Open());
    QList<int> natural;
    for (int c = 0; c < FileListColumns::kCount; ++c)
        natural << c;
    EXPECT_EQ(fixture.List()->ColumnOrder(), natural);
}

TEST_F(LibraryViewTest, OpeningReportsTheWholePathAndRecordsTheView)
{
    // A successful Open reports the state line once, with the first field 1, and registers the
    // library path once.
    EXPECT_EQ(fixture.browserHost.states, QStringList({"1 0 " + fixture.libraryPath}));
    EXPECT_EQ(fixture.browserHost.registered, QStringList({fixture.libraryPath}));
}

TEST(LibraryViewSettings, ALibraryWithoutItsModeSettingsClosesOnlyItsWindow)
{
    ViewFixture fixture;
    // Without the Workspace row, Open fails. The host gets one message, the state line reports 0
    // in its first field, and nothing is registered.
    fixture.Execute("delete from SetInfo where InfoName = 'Workspace'");
    EXPECT_FALSE(fixture.Open());
    EXPECT_EQ(fixture.storeHost.messages, QStringList({QStringLiteral("获取工作区失败")}));
    EXPECT_EQ(fixture.browserHost.states, QStringList({"0 0 " + fixture.libraryPath}));
    EXPECT_TRUE(fixture.browserHost.registered.isEmpty());
}

TEST(LibraryViewSettings, ModeTextsAreTakenExactly)
{
    struct Case
    {
        const char* isRepository;
        const char* workspaceType;
        int repositoryFlag;
        int workspaceTypeSeen;
    };
    // The isRepository text is matched case-sensitively: "YES" sets the flag, while "yes" and "NO"
    // leave it 0. A WorkspaceType of "2" or "1" is kept, but "5" is read as 0. The view's settings
    // and the document's context must agree on the flag.
    const Case cases[] = {{"YES", "2", 1, 2}, {"yes", "1", 0, 1}, {"NO", "5", 0, 0}};
    for (const Case& c : cases) {
        ViewFixture fixture;
        fixture.Execute(QStringLiteral("update SetInfo set Value = '%1' where InfoName = 'isRepository'")
                            .arg(c.isRepository));
        fixture.Execute(QStringLiteral("update SetInfo set Value = '%1' where InfoName = 'WorkspaceType'")
                            .arg(c.workspaceType));
        ASSERT_TRUE(fixture.Open());
        EXPECT_EQ(fixture.view->Settings().repositoryFlag, c.repositoryFlag) << c.isRepository;
        EXPECT_EQ(fixture.doc->Context()->repositoryFlag, c.repositoryFlag);
        EXPECT_EQ(fixture.view->Settings().workspaceType, c.workspaceTypeSeen) << c.workspaceType;
    }
}

TEST(LibraryViewFiles, MissingFilesAreNotThereButUnreadableOnesAre)
{
    QTemporaryDir dir;
    const QString locked = dir.path() + "/locked.pdf";
    QFile file(locked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // With every permission removed, the file can't be read, yet it must still count as present. A
    // missing name, a path below a plain file, and an empty path all count as absent.
    file.setPermissions(QFileDevice::Permissions());
    EXPECT_TRUE(CLibraryView::FileExistsOnDisk(locked));
    EXPECT_FALSE(CLibraryView::FileExistsOnDisk(dir.path() + "/gone.pdf"));
    EXPECT_FALSE(CLibraryView::FileExistsOnDisk(locked + "/below"));
    EXPECT_FALSE(CLibraryView::FileExistsOnDisk(QString()));
}

} // namespace

namespace {

TEST(LibraryViewDrops, DroppedFilesFoldersAndLinksAreAdded)
{
    ViewFixture fixture;
    ASSERT_TRUE(fixture.Open());
    const QString root = fixture.dir.path() + "/drop";
    ASSERT_TRUE(QDir().mkpath(root + "/folder/sub"));
    // A failed ASSERT inside the lambda returns only from the lambda, so a failed write does not
    // stop the test.
    auto write = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(path.toUtf8());
    };
    write(root + "/one.txt");
    write(root + "/folder/two.txt");
    write(root + "/folder/sub/three.txt");
    write(root + "/target.txt");
    ASSERT_TRUE(QFile::link(root + "/target.txt", root + "/link.txt"));
    // A dropped folder's links: one out of it is named, not followed; one to its own file adds no row.
    write(root + "/secret.txt");
    ASSERT_TRUE(QFile::link(root + "/secret.txt", root + "/folder/out.txt"));
    ASSERT_TRUE(QFile::link(root + "/folder/two.txt", root + "/folder/sub/again.txt"));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(root + "/one.txt"), QUrl::fromLocalFile(root + "/folder"),
                  QUrl::fromLocalFile(root + "/link.txt"), QUrl(QStringLiteral("https://example.com/x"))});
    EXPECT_TRUE(fixture.Model()->canDropMimeData(&data, Qt::CopyAction, -1, -1, {}));
    fixture.Model()->dropMimeData(&data, Qt::CopyAction, -1, -1, {});
    QStringList paths = fixture.Column(FileListColumns::Path);
    paths.sort();
    EXPECT_EQ(paths, QStringList({root + "/folder/sub/three.txt", root + "/folder/two.txt", root + "/one.txt",
                                  root + "/target.txt"}));
    EXPECT_TRUE(fixture.storeHost.messages.join('\n').contains(root + "/folder/out.txt"))
        << fixture.storeHost.messages.join('\n').toStdString();

    // Once the list stops accepting files, the model refuses the same data.
    fixture.List()->SetAcceptFiles(false);
    EXPECT_FALSE(fixture.Model()->canDropMimeData(&data, Qt::CopyAction, -1, -1, {}));
}

TEST(LibraryViewMenus, TheRowMenuRenamesOnlyOneFileAndSkipsMissingOnes)
{
    ViewFixture fixture;
    FixtureFile present;
    present.name = "a.pdf";
    present.path = "/docs/a.pdf";
    fixture.Add(present);
    FixtureFile missing;
    missing.name = "b.pdf";
    missing.path = "/docs/b.pdf";
    // The flag value 1 is what the fixture uses for a file recorded as missing; see the next test
    // for how such rows are asked about.
    missing.flags = 1;
    fixture.Add(missing);
    ASSERT_TRUE(fixture.Open());
    fixture.Model()->CacheHint(0, 1);
    auto rename = [](QMenu* menu) -> QAction* {
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("重命名"))
                return action;
        }
        return nullptr;
    };
    // A menu for the single present row offers an enabled rename, while a menu over both rows
    // disables it. A menu for the missing row alone is not built at all.
    std::unique_ptr<QMenu> one(fixture.view->BuildRowMenu({0}, nullptr));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(rename(one.get()), nullptr);
    EXPECT_TRUE(rename(one.get())->isEnabled());
    std::unique_ptr<QMenu> both(fixture.view->BuildRowMenu({0, 1}, nullptr));
    ASSERT_NE(both, nullptr);
    EXPECT_FALSE(rename(both.get())->isEnabled());
    EXPECT_EQ(fixture.view->BuildRowMenu({1}, nullptr), nullptr);
}

// The files gone from disk among the rows are asked about before the row menu and before opening;
// an answer acts on its file only.
TEST(LibraryViewMenus, GoneFilesAreAskedAboutBeforeTheMenuAndBeforeOpening)
{
    ViewFixture fixture;
    auto add = [&](const char* name, const QString& path, quint32 flags) {
        FixtureFile file;
        file.name = QString::fromUtf8(name);
        file.path = path;
        file.flags = flags;
        return fixture.Add(file);
    };
    const QString present = fixture.dir.path() + "/a.pdf";
    QFile written(present);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.close();
    const int a = add("a.pdf", present, 0);
    // b is recorded as missing, while c has flags 0 but its path does not exist. Only a's file is
    // written to disk.
    const int b = add("b.pdf", fixture.dir.path() + "/gone/b.pdf", 1);
    const int c = add("c.pdf", fixture.dir.path() + "/gone/c.pdf", 0);
    ASSERT_TRUE(fixture.Open());
    QStringList asked;
    bool goThrough = false;
    bool remove = false;
    QString chosen;
    // The resolver's questions are replaced with lambdas that log which question was asked and
    // answer from the variables above. The variables are changed between steps.
    fixture.browserHost.missingQuestions = [&](MissingFileResolver& resolver) {
        resolver.setAskGoThrough([&](QWidget*) {
            asked << "several";
            return goThrough;
        });
        resolver.setAskRemove([&](const QString& path, QWidget*) {
            asked << QFileInfo(path).fileName();
            return remove;
        });
        resolver.setChooseFile([&](const QString&, QWidget*) { return chosen; });
    };
    // Rows are looked up by file id on every call, since removing b shifts the rows. A file with
    // no row gives -1.
    auto rowOf = [&](int id) { return LibraryCommands::RowsOfFiles(*fixture.view, {id}).value(0, -1); };

    // Refused once for the whole selection: no menu, nothing else asked.
    std::unique_ptr<QMenu> menu(fixture.view->RowMenuFor({rowOf(a), rowOf(b)}, nullptr));
    EXPECT_EQ(menu, nullptr);
    EXPECT_EQ(asked, QStringList{"several"});

    // Gone through, the recorded-missing file removed: the menu is for the file that is left.
    asked.clear();
    // With the host answering Yes, the removal goes through the delete command's own confirmation.
    // Afterwards b has no row, and the selection shrinks to a's row.
    goThrough = remove = true;
    fixture.storeHost.answer = IStoreHost::Yes;
    menu.reset(fixture.view->RowMenuFor({rowOf(a), rowOf(b)}, nullptr));
    EXPECT_NE(menu, nullptr);
    EXPECT_EQ(asked, (QStringList{"several", "b.pdf"}));
    // "移除" went through the delete command, which asked first.
    EXPECT_EQ(fixture.storeHost.questions, QStringList{"您确定要删除'b.pdf'吗"});
    EXPECT_EQ(rowOf(b), -1);
    EXPECT_EQ(fixture.List()->SelectedRows(), QList<int>{rowOf(a)});

    // Opening a file that is gone although not recorded so: shown where it is now, then opened.
    asked.clear();
    // Declining removal for c leads to the choose-file step. The chosen path is created on disk
    // first, and the open must go to that path rather than the recorded one.
    remove = false;
    QDir().mkpath(fixture.dir.path() + "/moved");
    chosen = fixture.dir.path() + "/moved/c.pdf";
    QFile moved(chosen);
    ASSERT_TRUE(moved.open(QIODevice::WriteOnly));
    moved.close();
    fixture.view->OpenFiles({rowOf(a), rowOf(c)});
    EXPECT_EQ(asked, (QStringList{"several", "c.pdf"}));
    EXPECT_EQ(fixture.browserHost.opened, (QStringList{present, chosen}));
}

} // namespace

namespace {

TEST(LibraryViewMissingFiles, RemovingAsksFirstAndInACollectionOnlyUnlinks)
{
    ViewFixture fixture;
    FixtureFile gone;
    gone.name = "b.pdf";
    gone.path = fixture.dir.path() + "/gone/b.pdf";
    gone.flags = 1;
    const int b = fixture.Add(gone);
    fixture.Execute(
        "insert into Collections (idCollection, Name, idParentCollection) values (7, '项目', -1);");
    fixture.Execute(QStringLiteral("insert into Collections_has_Files values (7, %1);").arg(b));
    ASSERT_TRUE(fixture.Open());
    fixture.browserHost.missingQuestions = [&](MissingFileResolver& resolver) {
        resolver.setAskRemove([](const QString&, QWidget*) { return true; });
    };
    // Both counts are read straight from the document's database, so they show what was actually
    // deleted, not what the list shows.
    auto files = [&] { return StoreTest::QueryInt(fixture.doc->Database(), "select count(*) from Files;"); };
    auto links = [&] {
        return StoreTest::QueryInt(fixture.doc->Database(), "select count(*) from Collections_has_Files;");
    };
    struct Case
    {
        quint32 item;
        int answer;
        const char* question;
        int filesLeft;
        int linksLeft;
    };
    // For item 8, No keeps both the file and its link, and Yes removes only the link. Under
    // kAllFiles, Yes deletes the file and its link. Each case asks its own question and builds no
    // menu.
    const Case cases[] = {
        {8, IStoreHost::No, "您确定要从所选分类中删除“b.pdf”吗？", 1, 1},
        {8, IStoreHost::Yes, "您确定要从所选分类中删除“b.pdf”吗？", 1, 0},
        {CollectionItemData::kAllFiles, IStoreHost::Yes, "您确定要删除'b.pdf'吗", 0, 0},
    };
    for (const Case& c : cases) {
        fixture.view->SetSelectedCollectionItem(c.item);
        fixture.view->RefreshLibraryView();
        if (c.item == 8 && c.answer == IStoreHost::Yes) {
            // The first case answered No, so the file must still be listed before the second case
            // removes its link.
            ASSERT_EQ(fixture.doc->EntryCount(), 1);
        }
        fixture.storeHost.questions.clear();
        fixture.storeHost.answer = c.answer;
        std::unique_ptr<QMenu> menu(fixture.view->RowMenuFor({0}, nullptr));
        EXPECT_EQ(menu, nullptr);
        EXPECT_EQ(fixture.storeHost.questions, QStringList{QString::fromUtf8(c.question)});
        EXPECT_EQ(files(), c.filesLeft) << c.question;
        EXPECT_EQ(links(), c.linksLeft) << c.question;
    }
}

TEST(LibraryViewStatus, TheSelectedCountFollowsEverySelectionChange)
{
    ViewFixture fixture;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        FixtureFile file;
        file.name = QString::fromLatin1(name);
        file.path = "/docs/" + file.name;
        fixture.Add(file);
    }
    ASSERT_TRUE(fixture.Open());
    CommandRouter& router = fixture.browserHost.router;
    // Routing to the view makes the status action take its text from the view's command state.
    router.setChainProvider([&]() -> QList<ICommandTarget*> { return {fixture.view}; });
    QAction* status = router.action(Cmd::StatusPane);
    for (const QList<int>& rows : {QList<int>{0}, QList<int>{0, 2}, QList<int>{0, 1, 2}, QList<int>{}}) {
        fixture.List()->SelectRows(rows);
        // Pending events run before the text is read, so an update delivered through the event
        // loop is counted. The empty selection in the last step must read as zero.
        QCoreApplication::processEvents();
        EXPECT_TRUE(status->text().endsWith(QStringLiteral("已选中%1个文件").arg(rows.size())))
            << status->text().toStdString();
    }
}

// The library's total is kept between updates and counted again once anything wrote to it.
TEST(LibraryViewStatus, TheTotalFollowsWritesOfThisAndOtherConnections)
{
    ViewFixture fixture;
    FixtureFile file;
    file.name = "a.txt";
    file.path = "/docs/a.txt";
    fixture.Add(file);
    ASSERT_TRUE(fixture.Open());
    const auto total = [&] {
        // U+FF5C separates the parts of the status text, and the part before the first separator
        // is the library total.
        return fixture.view->StateOf(Cmd::StatusPane).text.section(QChar(0xFF5C), 0, 0);
    };
    EXPECT_EQ(total(), QString::fromUtf8("共1个文件"));
    file.name = "b.txt";
    file.path = "/docs/b.txt";
    // The total is read again after each change. The second file is added through the fixture, and
    // the delete runs on the document's own database connection.
    fixture.Add(file);
    EXPECT_EQ(total(), QString::fromUtf8("共2个文件"));
    ASSERT_TRUE(ExecuteStatement(&fixture.doc->Database(),
                                 [] { return QStringLiteral("delete from Files where Name = 'a.txt';"); }));
    EXPECT_EQ(total(), QString::fromUtf8("共1个文件"));
}

TEST(LibraryViewCommands, EnablingLooksAtEverySelectedRow)
{
    struct Case
    {
        const char* many; // the type of the first 250 rows
        const char* last; // the type of the last row
        int command;
    };
    const Case cases[] = {{"txt", "pdf", Cmd::PdfPreview}, {"pdf", "docx", Cmd::ConvertToPdf}};
    for (const Case& c : cases) {
        ViewFixture fixture;
        for (int i = 0; i < 250; ++i) {
            FixtureFile file;
            // Zero-padded names a000..a249 all sort before "z.", so the one file of the other type
            // is the last row, and rows 0 and 1 are of the repeated type.
            file.name = QStringLiteral("a%1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(QLatin1String(c.many));
            file.path = "/docs/" + file.name;
            fixture.Add(file);
        }
        FixtureFile last;
        last.name = QStringLiteral("z.") + QLatin1String(c.last);
        last.path = "/docs/" + last.name;
        fixture.Add(last);
        ASSERT_TRUE(fixture.Open());
        // With all 251 rows selected, the command is enabled only because of the final row.
        // Selecting rows 0 and 1 alone must disable it.
        fixture.List()->SelectAll();
        EXPECT_EQ(fixture.List()->SelectedRows().size(), 251);
        EXPECT_TRUE(fixture.view->StateOf(c.command).enabled) << c.last;
        fixture.List()->SelectRows({0, 1});
        EXPECT_FALSE(fixture.view->StateOf(c.command).enabled) << c.many;
    }
}

TEST(LibraryViewAssistant, ALongLibraryPathReachesTheAssistantWhole)
{
    ViewFixture fixture;
    QString folder = fixture.dir.path();
    // The folder grows past 300 characters. The test then requires the whole path, not a shortened
    // one, in both the host's state line and the document's context.
    while (folder.size() < 300)
        folder += QStringLiteral("/a-rather-long-folder-name");
    ASSERT_TRUE(QDir().mkpath(folder));
    fixture.libraryPath = folder + "/Long.twk";
    ASSERT_TRUE(CreateFixtureLibrary(fixture.libraryPath));
    ASSERT_TRUE(fixture.Open());
    ASSERT_GT(fixture.libraryPath.size(), 251);
    EXPECT_EQ(fixture.browserHost.states, QStringList({"1 0 " + fixture.libraryPath}));
    EXPECT_EQ(fixture.doc->Context()->libraryPath, fixture.libraryPath);
}

} // namespace
