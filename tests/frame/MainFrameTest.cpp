/*
 * Tests CMainFrame built over a CommandRouter. The checks cover the ribbon layout against a fixed
 * table, the zoom box against CPDFView::ZoomTable, translation of ribbon and menu texts, the
 * application and tray menus, and accelerators delivered through the router's chain to a Recorder.
 * They also cover sizing at several widths, looks, the quick access toolbar and the deferred
 * building of categories not in view. The fixture points the XDG config and data homes into a
 * fresh temporary directory before each frame is made. A setting written by one frame is therefore
 * read back by a new frame in the same test, and nothing carries over between tests. Two tests at
 * the end compare ProgramIcons and IconRasters output with the icon files in the resources.
 */
#include "frame/MainFrame.h"
#include "QtPrinters.h"
#include "command/CommandIds.h"
#include "command/CommandRouter.h"
#include "frame/IconRasters.h"
#include "frame/ProgramIcons.h"
#include "frame/QuickAccessDlg.h"
#include "frame/RibbonBar.h"
#include "frame/RibbonFindEdit.h"
#include "pdf/view/PDFView.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The ribbon as the program must show it: category, panel, command id, caption.
struct RibbonRow
{
    const char* category;
    const char* panel;
    int id;
    const char* caption;
};

// Rows follow the order the ribbon builds them: categories, then their panels, then each panel's
// items. The test compares row by row, so order matters as much as content. Captions are compared
// byte for byte, including a trailing "\n" or an empty caption.
const RibbonRow kExpectedRibbon[] = {
    {"主页", "Library", 1480, "New Library\n"},
    {"主页", "Library", 1481, "Open Library\n"},
    {"主页", "Library", 1482, "Import Library\n"},
    {"主页", "Library", 1483, "Export Library\n"},
    {"主页", "导入", 1500, "选择 文件\n"},
    {"主页", "导入", 1548, "选择 文件夹\n"},
    {"主页", "分类", 1502, "创建 新分类\n"},
    {"主页", "分类", 1551, "创建 子分类\n"},
    {"主页", "分类", 1503, "创建 智能分类\n"},
    {"主页", "导出", 1549, "导出为 ZIP\n"},
    {"主页", "导出", 1550, "导出至 文件夹\n"},
    {"主页", "导出", 32972, "发送邮件\n"},
    {"主页", "管理", 1510, "标签 管理\n"},
    {"主页", "管理", 1512, "文档 监听\n"},
    {"主页", "管理", 1601, "文件库 设置\n"},
    {"主页", "显示/隐藏", 1505, "导航\n"},
    {"主页", "显示/隐藏", 1506, "标签\n"},
    {"主页", "显示/隐藏", 1508, "预览\n"},
    {"主页", "显示/隐藏", 32981, "列表\n"},
    {"主页", "显示/隐藏", 1504, "图标\n"},
    {"主页", "显示/隐藏", 1507, "缩略图\n"},
    {"主页", "搜索", 35028, "高级搜索\n"},
    {"主页", "搜索", 1538, "查找..."},
    {"主页", "搜索", 1539, ""},
    {"PDF 预览", "文件", 35008, "打印 文件\n"},
    {"PDF 预览", "文件", 35016, "另存为\n"},
    {"PDF 预览", "文件", 35022, "导出\n"},
    {"PDF 预览", "文件", 35007, "属性\n"},
    {"PDF 预览", "缩放", 35015, "缩小"},
    {"PDF 预览", "缩放", 35021, ""},
    {"PDF 预览", "缩放", 35014, "放大"},
    {"PDF 预览", "页面", 35009, "前一页\n"},
    {"PDF 预览", "页面", 35020, "指定页面"},
    {"PDF 预览", "页面", 35019, "/20   \n"},
    {"PDF 预览", "页面", 35010, "后一页\n"},
    {"PDF 预览", "PDF 阅读器", 35024, "用默认PDF阅读器打开\n"},
    {"帮助", "产品", 1517, "关于\n"},
};

// Takes every command and records it, in place of the active view.
class Recorder : public ICommandTarget
{
public:
    // Records the id and reports the command as handled.
    bool onCommand(int id) override
    {
        ids.append(id);
        return true;
    }
    bool hasCommand(int) const override { return true; }
    // Enables every command it is asked about, so the router's actions, and with them their
    // shortcuts, are live.
    bool onUpdateCommand(CommandState& state) override
    {
        state.enable(true);
        return true;
    }
    QList<int> ids;
};

class MainFrameTest : public ::testing::Test
{
protected:
    // The environment is set before the frame exists, so whatever the frame reads or writes as
    // settings lands in this test's temporary directory.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        frame = std::make_unique<CMainFrame>(router);
    }

    // Members are destroyed in reverse order, so the frame goes before the router it was built
    // over, and both before the directory.
    QTemporaryDir home;
    CommandRouter router;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameTest, RibbonHoldsEveryCategoryPanelCommandAndCaption)
{
    RibbonBar* ribbon = frame->ribbon();
    std::vector<RibbonRow> built;
    // Holds the UTF-8 bytes that the const char* fields of built point to, so those pointers
    // outlive each pass of the loop.
    QList<QByteArray> keep;
    for (int c = 0; c < ribbon->categoryCount(); ++c) {
        for (RibbonPanel* panel : ribbon->panels(c)) {
            for (const RibbonItem& item : panel->items()) {
                keep << ribbon->categoryName(c).toUtf8() << panel->name().toUtf8() << item.caption.toUtf8();
                // The last three entries of keep are this item's category, panel and caption,
                // appended just above.
                built.push_back({keep[keep.size() - 3].constData(), keep[keep.size() - 2].constData(),
                                 item.id, keep.last().constData()});
            }
        }
    }
    ASSERT_EQ(built.size(), std::size(kExpectedRibbon));
    for (size_t i = 0; i < built.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(built[i].category, kExpectedRibbon[i].category);
        EXPECT_STREQ(built[i].panel, kExpectedRibbon[i].panel);
        EXPECT_EQ(built[i].id, kExpectedRibbon[i].id);
        EXPECT_STREQ(built[i].caption, kExpectedRibbon[i].caption);
    }
    EXPECT_EQ(ribbon->categoryName(frame->libraryCategory()), QStringLiteral("主页"));
    EXPECT_EQ(ribbon->categoryName(frame->pdfCategory()), QStringLiteral("PDF 预览"));
    // The quick access ids need not be ribbon items of the table: 1501 and 1509 appear here but
    // not above.
    EXPECT_EQ(ribbon->quickAccessIds(),
              (QList<int>{1480, 1481, 1482, 1483, 1500, 1501, 1505, 1506, 1508, 1509, 1601}));
}

TEST_F(MainFrameTest, ZoomBoxHoldsItsItemsWithSeventyFivePercentSelected)
{
    QComboBox* zoom = frame->zoomBox();
    ASSERT_NE(zoom, nullptr);
    const QStringList texts{"10%",  "25%",  "50%",  "75%",      "100%",     "125%",
                            "150%", "200%", "400%", "适合页面", "适合宽度", "适合高度"};
    // The three fit entries carry 400, the same data as the last percentage item.
    const int data[] = {10, 25, 50, 75, 100, 125, 150, 200, 400, 400, 400, 400};
    ASSERT_EQ(zoom->count(), texts.size());
    for (int i = 0; i < zoom->count(); ++i) {
        EXPECT_EQ(zoom->itemText(i), texts[i]);
        EXPECT_EQ(zoom->itemData(i).toInt(), data[i]);
    }
    EXPECT_EQ(zoom->currentText(), QStringLiteral("75%"));
}

// The PDF view reads the box's selected index as its zoom step: item i must say step i.
TEST_F(MainFrameTest, EveryZoomBoxItemSaysThePdfViewsZoomStepOfItsIndex)
{
    QComboBox* zoom = frame->zoomBox();
    ASSERT_NE(zoom, nullptr);
    // One box item for each table entry, since the view uses the box index directly as its step
    // index.
    ASSERT_EQ(zoom->count(), int(CPDFView::ZoomTable.size()));
    const int fits[] = {CPDFView::ZOOM_FIT, CPDFView::ZOOM_FIT_WIDTH, CPDFView::ZOOM_FIT_HEIGHT};
    const QStringList fitTexts{"适合页面", "适合宽度", "适合高度"};
    for (int i = 0; i < zoom->count(); ++i) {
        const int step = CPDFView::ZoomTable[size_t(i)];
        // A table entry equal to one of the ZOOM_FIT constants names a fit mode. Its text is
        // checked against the matching fit text and its data is not. For example, index 9 must
        // read "适合页面" if it holds ZOOM_FIT.
        const auto fit = std::find(std::begin(fits), std::end(fits), step);
        if (fit != std::end(fits)) {
            EXPECT_EQ(zoom->itemText(i), fitTexts[fit - std::begin(fits)]) << i;
        } else {
            // A plain step s must read "s%" and carry s as data; for step 75 that is "75%" and 75.
            EXPECT_EQ(zoom->itemText(i), QStringLiteral("%1%").arg(step)) << i;
            EXPECT_EQ(zoom->itemData(i).toInt(), step) << i;
        }
    }
}

// Marks every text it is asked for from the ribbon's tables and the zoom steps.
class MarkingTranslator : public QTranslator
{
public:
    // Prefixes "译" only for the ribbon's and zoom steps' contexts. For any other context it
    // returns an empty string, which Qt treats as no translation, so the source text is used.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "RibbonLayout") == 0 || qstrcmp(context, "ZoomSteps") == 0)
            return QStringLiteral("译") + QString::fromUtf8(source);
        return {};
    }
    // A QTranslator loaded from no file reports itself empty; this override keeps it from counting
    // as such.
    bool isEmpty() const override { return false; }
};

TEST_F(MainFrameTest, TheRibbonsTextsGoThroughTheTranslationSystem)
{
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    CommandRouter ownRouter;
    // A frame of its own is built over its own router while the translator is installed.
    auto marked = std::make_unique<CMainFrame>(ownRouter);
    // ribbon() and zoomBox() are called before the translator is removed because these accessors
    // build every category, including the PDF one that holds the zoom box, and the texts are
    // translated as they are built.
    RibbonBar* ribbon = marked->ribbon();
    QComboBox* zoom = marked->zoomBox();
    QCoreApplication::removeTranslator(&translator);

    EXPECT_EQ(ribbon->categoryName(marked->libraryCategory()), QStringLiteral("译主页"));
    const QList<RibbonPanel*> panels = ribbon->panels(marked->libraryCategory());
    ASSERT_GT(panels.size(), 1);
    // Panel 1 of the library category is the second in the table, "导入", whose first item is "选择
    // 文件\n".
    EXPECT_EQ(panels[1]->name(), QStringLiteral("译导入"));
    EXPECT_EQ(panels[1]->items().value(0).caption, QStringLiteral("译选择 文件\n"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->itemText(0), QStringLiteral("译10%"));
    EXPECT_EQ(ribbon->applicationButton()->text(), QStringLiteral("译沛澜智慧文档管理"));
    // Status tips of router actions, the application button's text and the application menu go
    // through the same contexts.
    EXPECT_EQ(ownRouter.action(Cmd::PdfPrint)->statusTip(), QStringLiteral("译打印已打开的文件"));
    EXPECT_EQ(marked->applicationMenu()->actions().at(1)->text(), QStringLiteral("译导入"));
}

TEST_F(MainFrameTest, ApplicationMenuAndTrayMenuCarryTheirCommands)
{
    QStringList top;
    for (QAction* a : frame->applicationMenu()->actions())
        top << (a->isSeparator() && a->text().isEmpty() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(
        top, (QStringList{"&Library", "导入", "导出", "-", "打印", "最近文档", "-", "偏好设置", "退出程序"}));
    // Entries with a description carry it after a tab; the menu's style draws it as a second line.
    QMenu* library = frame->applicationMenu()->actions().at(0)->menu();
    ASSERT_NE(library, nullptr);
    QStringList entries;
    for (QAction* a : library->actions())
        entries << a->text();
    // Each entry's text holds the caption, then a tab, then the description.
    EXPECT_EQ(entries, (QStringList{"New & Open library...", "New Library\tcreate a new library.",
                                    "Open Library\topen a existing library."}));
    QStringList tray;
    for (QAction* a : frame->trayMenu()->actions())
        tray << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(tray, (QStringList{"打开沛澜智慧文档管理", "管理修改过的文件", "-", "选项", "-", "退出"}));
}

TEST_F(MainFrameTest, EveryAcceleratorReachesTheRouter)
{
    const struct
    {
        QKeySequence keys;
        int id;
    } accelerators[] = {
        {QKeySequence("Ctrl+I"), 1500},         {QKeySequence("Ctrl+N"), 1502},
        {QKeySequence("Ctrl+S"), 1503},         {QKeySequence("Ctrl+U"), 1551},
        {QKeySequence("Ctrl+C"), 57634},        {QKeySequence("Ctrl+Ins"), 57634},
        {QKeySequence("Ctrl+X"), 57635},        {QKeySequence("Shift+Del"), 57635},
        {QKeySequence("Ctrl+V"), 57637},        {QKeySequence("Shift+Ins"), 57637},
        {QKeySequence("Alt+Backspace"), 57643}, {QKeySequence("Ctrl+D"), 1550},
        {QKeySequence("Ctrl+R"), 1549},         {QKeySequence("Ctrl+W"), 1512},
        {QKeySequence("Ctrl+K"), 1548},         {QKeySequence("Ctrl+L"), 1548},
        {QKeySequence("Ctrl+Z"), 1547},         {QKeySequence("Ctrl+E"), 32970},
        {QKeySequence("Ctrl+T"), 1510},         {QKeySequence("Ctrl+O"), 32904},
        {QKeySequence("Ctrl+P"), 32971},        {QKeySequence("Ctrl+M"), 32972},
        {QKeySequence("Ctrl+F"), 1537},         {QKeySequence("F6"), 57680},
        {QKeySequence("Shift+F6"), 57681},      {QKeySequence("F1"), 1515},
        {QKeySequence("Ctrl+Shift+T"), 1516},   {QKeySequence("Ctrl+Shift+U"), 1517},
        {QKeySequence("Ctrl+Shift+K"), 1519},   {QKeySequence("Ctrl+Shift+S"), 1520},
        {QKeySequence("Ctrl+Shift+B"), 1522},
    };
    Recorder recorder;
    // The recorder is the only target of the chain. updateNow() then asks it to update every
    // action, which enables them all before any key is sent.
    router.setChainProvider([&] { return QList<ICommandTarget*>{&recorder}; });
    router.updateNow();
    frame->show();
    frame->activateWindow();
    // Shortcuts only fire in the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->setFocus();
    for (const auto& a : accelerators) {
        SCOPED_TRACE(a.keys.toString().toStdString());
        recorder.ids.clear();
        QTest::keySequence(frame.get(), a.keys);
        // Each sequence must yield exactly one command. Two actions holding the same sequence
        // would make the shortcut ambiguous, and then neither would fire. Ctrl+C and Ctrl+Ins both
        // reach one id through alternative shortcuts of one command.
        EXPECT_EQ(recorder.ids, QList<int>{a.id});
    }
    // The chain is cleared before the recorder goes out of scope, so the router keeps no pointer
    // to it.
    router.setChainProvider({});
}

TEST_F(MainFrameTest, TheFirstSizeFitsTheAvailableScreen)
{
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    const QRect available = frame->screen()->availableGeometry();
    // The offscreen screen is small (800 x 600), smaller than the frame's wish.
    ASSERT_LT(available.width(), 1200);
    // frameGeometry includes the window frame, so the whole window must fit within the available
    // area, not just its client part.
    const QRect shown = frame->frameGeometry();
    EXPECT_LE(shown.width(), available.width());
    EXPECT_LE(shown.height(), available.height());
}

TEST_F(MainFrameTest, SearchFieldSetsThePromptAndTheSearchTextIgnoresIt)
{
    EXPECT_EQ(frame->searchBox()->text(), QStringLiteral("查找..."));
    // The prompt shown in the box is not a search text.
    EXPECT_TRUE(frame->GetSearchText().isEmpty());
    // Without a library window the search commands do nothing.
    router.route(Cmd::SearchTitle);
    EXPECT_EQ(frame->searchField(), CMainFrame::SearchAny);

    const QString prompts[] = {"查找...", "查找标题...", "查找作者...", "查找主题...", "查找标签..."};
    // searchPrompt is indexed by field, 0 for any field through 4.
    for (int field = 0; field < 5; ++field)
        EXPECT_EQ(CMainFrame::searchPrompt(field), prompts[field]);
    frame->searchBox()->setText(QStringLiteral("合同"));
    EXPECT_EQ(frame->GetSearchText(), QStringLiteral("合同"));
    frame->ResetSearchBox();
    EXPECT_TRUE(frame->GetSearchText().isEmpty());
}

TEST_F(MainFrameTest, LibraryExportIsDisabledWithoutChildAndUnbuiltCommandsStayDisabled)
{
    // With no chain provider set, the update pass uses only what the frame itself handles.
    router.updateNow();
    EXPECT_TRUE(router.action(Cmd::NewLibrary)->isEnabled());
    // Export needs a child library window, and none is open.
    EXPECT_FALSE(router.action(Cmd::ExportLibraryToZip)->isEnabled());
    EXPECT_TRUE(router.action(Cmd::HelpAbout)->isEnabled());
    // A command no area handles yet is shown but disabled.
    EXPECT_FALSE(router.action(Cmd::AddFiles)->isEnabled());
}

TEST_F(MainFrameTest, WorkspacePanelIsAddedOnceAndRemoved)
{
    RibbonBar* ribbon = frame->ribbon();
    const int before = ribbon->panels(frame->libraryCategory()).size();
    frame->AddWorkspaceButtons();
    // The second call adds nothing: the panel count grows by one only.
    frame->AddWorkspaceButtons();
    ASSERT_EQ(ribbon->panels(frame->libraryCategory()).size(), before + 1);
    RibbonPanel* panel = ribbon->findPanel(frame->libraryCategory(), QStringLiteral("工作区"));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->items().size(), 2);
    EXPECT_EQ(panel->items()[0].id, 33042);
    EXPECT_EQ(panel->items()[0].caption, QStringLiteral("加到工作区\n"));
    EXPECT_EQ(panel->items()[1].id, 33043);
    EXPECT_EQ(panel->items()[1].caption, QStringLiteral("移出工作区\n"));
    frame->RemoveWorkspaceButtons();
    EXPECT_EQ(ribbon->panels(frame->libraryCategory()).size(), before);
    EXPECT_FALSE(frame->hasWorkspaceButtons());
}

TEST_F(MainFrameTest, LargeButtonsKeepTheirWholeCaptionsWhenTheWorkspaceButtonsAreAdded)
{
    frame->resize(1600, 1000);
    frame->show();
    RibbonBar* ribbon = frame->ribbon();
    ribbon->setActiveCategory(frame->libraryCategory());
    frame->AddWorkspaceButtons();
    QCoreApplication::processEvents();
    int checked = 0;
    // Only visible buttons with their text under the icon, the large ones, are checked.
    for (QToolButton* button : ribbon->findChildren<QToolButton*>()) {
        if (!button->isVisible() || button->toolButtonStyle() != Qt::ToolButtonTextUnderIcon)
            continue;
        ++checked;
        // A button narrower than its size hint would cut its caption.
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    }
    // More than ten large buttons must be checked, so the loop cannot pass on an empty set.
    EXPECT_GT(checked, 10);
}

// The library category with the workspace panel of a repository library, at widths from a wide
// window down to a narrow one (1280 is a 1920 screen at a scale of 1.5).
class RibbonWidthTest : public MainFrameTest, public ::testing::WithParamInterface<int>
{};

TEST_P(RibbonWidthTest, EveryPanelOfTheLibraryCategoryIsInViewWithoutScrolling)
{
    // Height stays 800 at every width; only the width varies.
    frame->resize(GetParam(), 800);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // Guards against the window being shrunk to the screen, which would make the width under test
    // a different one.
    ASSERT_EQ(frame->width(), GetParam());
    RibbonBar* ribbon = frame->ribbon();
    ribbon->setActiveCategory(frame->libraryCategory());
    frame->AddWorkspaceButtons();
    QCoreApplication::processEvents();
    QScrollArea* area = nullptr;
    // The last visible scroll area found is taken as the ribbon's page area.
    for (QScrollArea* candidate : ribbon->findChildren<QScrollArea*>()) {
        if (candidate->isVisible())
            area = candidate;
    }
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    const QList<RibbonPanel*> panels = ribbon->panels(frame->libraryCategory());
    // Seven panels of the table plus the workspace panel added above.
    ASSERT_EQ(panels.size(), 8);
    for (RibbonPanel* panel : panels) {
        SCOPED_TRACE(panel->name().toStdString());
        EXPECT_TRUE(panel->isVisible());
        // The panel's rectangle, mapped into viewport coordinates, must lie wholly inside the
        // viewport.
        const QRect shown(panel->mapTo(area->viewport(), QPoint(0, 0)), panel->size());
        EXPECT_TRUE(area->viewport()->rect().contains(shown));
        // Wide enough, the panels keep their large buttons; at 1,200 px they still show every
        // element without a drop-down.
        if (GetParam() >= 1600) {
            EXPECT_EQ(panel->shownSize(), RibbonPanel::Size::Large);
        }
        if (GetParam() >= 1200) {
            EXPECT_NE(panel->shownSize(), RibbonPanel::Size::Collapsed);
        }
        // Only collapsed panels go on to the drop-down check.
        if (panel->shownSize() != RibbonPanel::Size::Collapsed)
            continue;
        // A collapsed panel drops its elements down from its button.
        ASSERT_TRUE(panel->collapsedButton()->isVisible());
        // Clicking the panel's button opens its drop-down, and every item of the panel must then
        // be visible in it.
        panel->collapsedButton()->click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->dropDown()));
        for (const RibbonItem& item : panel->items())
            EXPECT_TRUE(item.widget->isVisible()) << item.id;
        // Hidden again so the next panel's drop-down opens on its own.
        panel->dropDown()->hide();
    }
}

// Widths run from wide to narrow: at 1600 panels must be large, at 1280 and 1200 not collapsed,
// and below that any size is allowed as long as all stays in view.
INSTANTIATE_TEST_SUITE_P(Widths, RibbonWidthTest, ::testing::Values(1600, 1280, 1200, 1000, 800, 640));

TEST_F(MainFrameTest, PageBoxNumberIsItsLeadingDigits)
{
    const struct
    {
        const char* text;
        int number;
    } cases[] = {{"1", 1}, {"12 ", 12}, {"7/20", 7}, {"abc", 0}, {"", 0}};
    for (const auto& c : cases) {
        frame->pageBox()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(frame->GetPageEditNumber(), c.number) << c.text;
    }
}

TEST_F(MainFrameTest, LookIsStoredAsApplicationLook)
{
    router.route(Cmd::LookBlack);
    EXPECT_EQ(frame->applicationLook(), Cmd::LookBlack);
    // The look survives the frame: a new frame over the same settings directory shows the look
    // chosen by the old one.
    frame.reset();
    frame = std::make_unique<CMainFrame>(router);
    EXPECT_EQ(frame->applicationLook(), Cmd::LookBlack);
}

TEST_F(MainFrameTest, LooksColourTheRibbonPagesTheirTextsAndCaptions)
{
    struct Look
    {
        int id;
        QColor top;
        QColor text;
        QColor caption;
    };
    // Expected colours for each look: the gradient's top, the button text and the panel caption
    // text.
    const Look looks[] = {
        {Cmd::LookBlue, QColor(0xe3, 0xee, 0xfb), QColor(0x15, 0x28, 0x3f), QColor(0x3b, 0x5f, 0x8a)},
        {Cmd::LookBlack, QColor(0x5a, 0x5f, 0x66), QColor(0xf2, 0xf4, 0xf6), QColor(0xd8, 0xdd, 0xe3)},
        {Cmd::LookSilver, QColor(0xf4, 0xf5, 0xf7), QColor(0x1f, 0x25, 0x2c), QColor(0x4f, 0x58, 0x64)},
    };
    frame->resize(1600, 800);
    frame->show();
    auto* pages = frame->findChild<QWidget*>(QStringLiteral("ribbonPages"));
    ASSERT_NE(pages, nullptr);
    for (const Look& look : looks) {
        router.route(look.id);
        // The gradient shows through the pages, right of the last panel.
        const QImage shot = pages->grab().toImage();
        // A pixel two from the right edge on the top row lies right of the last panel, where the
        // gradient shows. Its channel differences from the expected top colour may add up to at
        // most 6.
        const QColor corner = shot.pixelColor(shot.width() - 2, 0);
        EXPECT_LE(std::abs(corner.red() - look.top.red()) + std::abs(corner.green() - look.top.green()) +
                      std::abs(corner.blue() - look.top.blue()),
                  6)
            << look.id << " " << corner.name().toStdString();
        for (auto* button : pages->findChildren<QToolButton*>()) {
            EXPECT_EQ(button->palette().color(QPalette::Active, QPalette::ButtonText), look.text) << look.id;
            // Disabled button text is the same grey under every look.
            EXPECT_EQ(button->palette().color(QPalette::Disabled, QPalette::ButtonText),
                      QColor(0x9a, 0x9f, 0xa6));
        }
        const auto captions = pages->findChildren<QLabel*>(QStringLiteral("ribbonPanelCaption"));
        ASSERT_FALSE(captions.isEmpty());
        for (QLabel* caption : captions)
            EXPECT_EQ(caption->palette().color(QPalette::Active, QPalette::WindowText), look.caption)
                << look.id;
    }
    // Panels made later, as those of the categories built after the first painting, take the look.
    frame->ribbon();
    for (QLabel* caption : pages->findChildren<QLabel*>(QStringLiteral("ribbonPanelCaption")))
        EXPECT_EQ(caption->palette().color(QPalette::Active, QPalette::WindowText), looks[2].caption);
}

TEST_F(MainFrameTest, QuickAccessToolbarIsCustomisedAndKept)
{
    // Each candidate pairs a command id (first) with data for the dialog.
    const auto candidates = frame->quickAccessCandidates();
    QList<int> ids;
    for (const auto& c : candidates)
        ids.append(c.first);
    for (int id : {1480, 1500, 1501, 1509, 1547, 32971, 1536, 57665, 35008})
        EXPECT_TRUE(ids.contains(id)) << id;
    // 1480 appears once, so candidates hold no duplicates.
    EXPECT_EQ(ids.count(1480), 1);

    // The dialog starts from the ids now on the toolbar, and chosen() reflects its checks.
    QuickAccessDlg dialog(candidates, frame->ribbon()->quickAccessIds());
    dialog.setChecked(1480, false);
    dialog.setChecked(35008, true);
    QList<int> chosen = dialog.chosen();
    EXPECT_FALSE(chosen.contains(1480));
    EXPECT_TRUE(chosen.contains(35008));
    frame->setQuickAccessCommands(chosen);
    EXPECT_EQ(frame->ribbon()->quickAccessIds(), chosen);

    // A new frame reads back the chosen ids from the settings written by setQuickAccessCommands.
    frame.reset();
    frame = std::make_unique<CMainFrame>(router);
    EXPECT_EQ(frame->ribbon()->quickAccessIds(), chosen);
    // reset() checks exactly the defaults. Storing them again must give a new frame the default
    // toolbar.
    dialog.reset(CMainFrame::defaultQuickAccessCommands());
    frame->setQuickAccessCommands(dialog.chosen());
    frame.reset();
    frame = std::make_unique<CMainFrame>(router);
    EXPECT_EQ(frame->ribbon()->quickAccessIds(), CMainFrame::defaultQuickAccessCommands());
}

TEST_F(MainFrameTest, CollapsedRibbonHidesItsPanels)
{
    frame->show();
    RibbonBar* ribbon = frame->ribbon();
    // The ribbon is shown first, so its size hint is the height it lays out with.
    const int expanded = ribbon->sizeHint().height();
    ribbon->setCollapsed(true);
    EXPECT_TRUE(ribbon->isCollapsed());
    EXPECT_LT(ribbon->sizeHint().height(), expanded);
    ribbon->setCollapsed(false);
    // Expanding again brings the height back exactly.
    EXPECT_EQ(ribbon->sizeHint().height(), expanded);
}

TEST_F(MainFrameTest, CategoriesNotInViewAreBuiltAfterTheFirstPaintingAndKeepTheRibbonsHeight)
{
    // findChild does not go through the accessors, which build every category.
    const auto zoomBox = [this] { return frame->findChild<QComboBox*>(QStringLiteral("zoomBox35021")); };
    // Before the frame is shown, the PDF category, which holds this zoom box, is not built.
    EXPECT_EQ(zoomBox(), nullptr);
    // The commands of those categories have their captions and kinds already.
    EXPECT_FALSE(router.action(Cmd::PdfZoomIn)->text().isEmpty());
    EXPECT_FALSE(router.action(Cmd::HelpAbout)->text().isEmpty());

    auto* pages = frame->findChild<QWidget*>(QStringLiteral("ribbonPages"));
    ASSERT_NE(pages, nullptr);
    frame->show();
    // Height measured before the deferred categories are built must stay the same once they are.
    const int height = pages->sizeHint().height();
    // Waits up to 5 s for the categories to be built after the first painting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return zoomBox() != nullptr; }, 5000));
    EXPECT_EQ(pages->sizeHint().height(), height);
    EXPECT_FALSE(frame->findChild<QLineEdit*>(QStringLiteral("pageBox35020")) == nullptr);

    // A category chosen before that is built when it is chosen.
    frame.reset();
    frame = std::make_unique<CMainFrame>(router);
    // A new frame, not yet shown, so its PDF category is not built either.
    auto* tabs = frame->findChild<QTabBar*>(QStringLiteral("ribbonTabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(zoomBox(), nullptr);
    // Choosing the tab builds the category at once, with no wait.
    tabs->setCurrentIndex(frame->pdfCategory());
    EXPECT_NE(zoomBox(), nullptr);
}

TEST(ProgramIconsTest, OwnIconsDrawAsTheirFilesDo)
{
    for (const char* name : {"library", "pdf", "pellam-document"}) {
        // own() takes a name; the icon it gives must draw pixel for pixel as the matching file
        // under :/pellam/icons does.
        const QIcon icon = ProgramIcons::own(name);
        ASSERT_FALSE(icon.isNull()) << name;
        const QIcon file(QStringLiteral(":/pellam/icons/%1.svg").arg(QLatin1String(name)));
        ASSERT_FALSE(file.isNull()) << name;
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            for (const int size : {16, 32}) {
                EXPECT_EQ(icon.pixmap(size, mode).toImage(), file.pixmap(size, mode).toImage())
                    << name << " " << size;
                EXPECT_EQ(icon.actualSize(QSize(size, size), mode), file.actualSize(QSize(size, size), mode));
            }
        }
        // Both icons are painted into a 32 by 32 square at an offset of 4 on transparent 40 by 40
        // images, so painting to a rectangle is compared too.
        QImage painted(40, 40, QImage::Format_ARGB32_Premultiplied);
        QImage expected(painted.size(), painted.format());
        painted.fill(Qt::transparent);
        expected.fill(Qt::transparent);
        {
            QPainter onPainted(&painted);
            icon.paint(&onPainted, QRect(4, 4, 32, 32));
            QPainter onExpected(&expected);
            file.paint(&onExpected, QRect(4, 4, 32, 32));
        }
        EXPECT_EQ(painted, expected) << name;
        // A copy draws the same.
        const QIcon copy = icon;
        EXPECT_EQ(copy.pixmap(24).toImage(), file.pixmap(24).toImage()) << name;
    }
    // An unknown name gives a null icon.
    EXPECT_TRUE(ProgramIcons::own("no-such-icon").isNull());
}

TEST(ProgramIconsTest, PreparedIconsDrawAsTheirFilesDo)
{
    // Drawn ahead on a worker, asked for twice, and at a size not square to the file.
    ProgramIcons::prepare({{Cmd::AddFiles, 32}, {Cmd::AddFiles, 32}, {Cmd::ManageTags, 20}});
    const struct
    {
        int id;
        const char* file;
        QSize size;
    } cases[] = {
        {Cmd::AddFiles, "file-add", {32, 32}},
        {Cmd::ManageTags, "tag", {20, 20}},
        {Cmd::ManageTags, "tag", {40, 20}},
    };
    for (const auto& c : cases) {
        const QIcon file(QStringLiteral(":/pellam/icons/%1.svg").arg(QLatin1String(c.file)));
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            EXPECT_EQ(ProgramIcons::forCommand(c.id).pixmap(c.size, mode).toImage(),
                      file.pixmap(c.size, mode).toImage())
                << c.file << " " << c.size.width();
    }
    // A missing file gives a null image.
    EXPECT_TRUE(IconRasters::shared().image(QStringLiteral(":/no/such.svg"), QSize(16, 16)).isNull());
}

TEST_F(MainFrameTest, Screenshot)
{
    // Under Xvfb, PELLAM_SCREENSHOT names the picture of the main window to keep.
    const QString target = QString::fromLocal8Bit(qgetenv("PELLAM_SCREENSHOT"));
    frame->resize(1280, 800);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    const QPixmap shot = frame->grab();
    EXPECT_FALSE(shot.isNull());
    // The import menu of the application button, with its descriptions.
    QMenu* import = frame->applicationMenu()->actions().at(1)->menu();
    ASSERT_NE(import, nullptr);
    import->popup(frame->mapToGlobal(QPoint(20, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(import));
    const QPixmap menuShot = import->grab();
    import->hide();
    // Pictures are taken on every run but saved only when a target is given; the menu picture gets
    // "-menu.png" after the target's name.
    if (!target.isEmpty()) {
        EXPECT_TRUE(shot.save(target));
        EXPECT_TRUE(menuShot.save(target + QStringLiteral("-menu.png")));
    }
}

} // namespace
