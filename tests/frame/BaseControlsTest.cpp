/*
 * Tests the tab control, the memory surface, the dialog bar and the About dialog. Page is a tab
 * panel whose SavePage appends its number to a shared list and returns a fixed answer, so tests
 * see which pages were asked and in what order. CountingBar records the flag of each OnLayout and
 * counts OnRefresh calls, and forces OnInitPanel's result to show what a failed initialisation
 * skips. Tests that show a widget first wait until it is exposed and its panel has a width.
 */
#include "QtPrinters.h"
#include "frame/AboutDlg.h"
#include "frame/TWKTabCtrl.h"
#include "frame/TWKTabPanel.h"
#include "ui/MemDC.h"
#include "ui/TWKDialogBar.h"

#include <QDialog>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

class Page : public CTWKTabPanel
{
public:
    Page(bool answer, QList<int>* asked, int number) : m_answer(answer), m_asked(asked), m_number(number) {}
    bool SavePage() override
    {
        m_asked->append(m_number);
        return m_answer;
    }

private:
    bool m_answer;
    QList<int>* m_asked;
    int m_number;
};

// The first 15 pages get indices 0 to 14. The 16th gets -1 and is not added, so both counts stay
// at 15 and saving asks each of the 15.
TEST(TabCtrlTest, RefusesTheSixteenthPage)
{
    QDialog host;
    CTWKTabCtrl tabs(&host);
    QList<int> asked;
    std::vector<std::unique_ptr<Page>> pages;
    for (int i = 0; i < 16; ++i)
        pages.push_back(std::make_unique<Page>(true, &asked, i));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(tabs.AddPage(QStringLiteral("页%1").arg(i), pages[i].get()), i);
    EXPECT_EQ(tabs.AddPage(QStringLiteral("多余"), pages[15].get()), -1);
    EXPECT_EQ(tabs.count(), 15);
    EXPECT_EQ(tabs.pageCount(), 15);
    EXPECT_TRUE(tabs.SaveAllPages());
    EXPECT_EQ(asked.size(), 15);
}

// Saving stops at the second page's refusal, so the third is never asked. SelectNextTabPage from
// the last page wraps round to 0.
TEST(TabCtrlTest, SaveAllPagesStopsAtTheFirstRefusal)
{
    QDialog host;
    CTWKTabCtrl tabs(&host);
    QList<int> asked;
    Page first(true, &asked, 0), second(false, &asked, 1), third(true, &asked, 2);
    tabs.AddPage("a", &first);
    tabs.AddPage("b", &second);
    tabs.AddPage("c", &third);
    EXPECT_FALSE(tabs.SaveAllPages());
    EXPECT_EQ(asked, (QList<int>{0, 1}));
    tabs.ShowPage(2);
    EXPECT_EQ(tabs.currentIndex(), 2);
    tabs.SelectNextTabPage();
    EXPECT_EQ(tabs.currentIndex(), 0);
}

TEST(TabCtrlTest, EscapeOnAPageCancelsItsHost)
{
    QDialog host;
    CTWKTabCtrl tabs(&host);
    QList<int> asked;
    Page page(true, &asked, 0);
    tabs.AddPage("a", &page);
    host.show();
    bool rejected = false;
    QObject::connect(&host, &QDialog::rejected, [&] { rejected = true; });
    // Escape on a page reaches the host dialog and rejects it.
    QTest::keyClick(&page, Qt::Key_Escape);
    EXPECT_TRUE(rejected);
}

// EnsureSize returns true only when it makes a new surface. Asking for the same size again makes
// none, and a new width makes the second one.
TEST(MemDCTest, SurfaceIsMadeOncePerSize)
{
    Corvel::CMemDC dc;
    EXPECT_TRUE(dc.EnsureSize(200, 100));
    EXPECT_FALSE(dc.EnsureSize(200, 100));
    EXPECT_EQ(dc.allocations(), 1);
    EXPECT_EQ(dc.image().size(), QSize(200, 100));
    EXPECT_TRUE(dc.EnsureSize(300, 100));
    EXPECT_EQ(dc.allocations(), 2);
}

class CountingBar : public CTWKDialogBar
{
public:
    explicit CountingBar(bool initOk) : CTWKDialogBar(QStringLiteral("pane")), m_initOk(initOk) {}
    void OnLayout(bool full) override { layouts.append(full); }
    int OnRefresh() override { return ++refreshes; }
    QList<bool> layouts;
    int refreshes = 0;

protected:
    bool OnInitPanel() override
    {
        // The base initialisation still runs; only the value it returns is replaced.
        CTWKDialogBar::OnInitPanel();
        return m_initOk;
    }

private:
    bool m_initOk;
};

// After a failed initialize, even showing the bar and sizing its panel triggers no layout or
// refresh and makes no surface.
TEST(DialogBarTest, FailedInitialisationNeverLaysOut)
{
    CountingBar bar(false);
    EXPECT_FALSE(bar.initialize());
    bar.resize(300, 200);
    bar.show();
    // Laid out or not, it is once its panel has been given the bar's size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.panel()->width() > 0; }, 5000));
    EXPECT_TRUE(bar.layouts.isEmpty());
    EXPECT_EQ(bar.refreshes, 0);
    EXPECT_EQ(bar.memDC().allocations(), 0);
}

// A successful initialize refreshes once and lays out once with true. Showing the bar adds at
// least one more layout, the last one with false, and makes exactly one surface.
TEST(DialogBarTest, InitialisationRefreshesAndLaysOutThenResizesFollow)
{
    CountingBar bar(true);
    EXPECT_TRUE(bar.initialize());
    EXPECT_EQ(bar.refreshes, 1);
    EXPECT_EQ(bar.layouts, QList<bool>{true});
    bar.resize(300, 200);
    bar.show();
    // Laid out or not, it is once its panel has been given the bar's size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.panel()->width() > 0; }, 5000));
    EXPECT_GE(bar.layouts.size(), 2);
    EXPECT_FALSE(bar.layouts.last());
    EXPECT_EQ(bar.memDC().allocations(), 1);
}

// The About dialog has one tab. Its SQLite line is compared with the SQLITE_VERSION the test was
// built against, and Ctrl+Tab stays on the only page.
TEST(AboutDlgTest, ShowsTheVersionsAndKeepsItsSinglePageOnCtrlTab)
{
    CAboutDlg about(0);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于沛澜智慧文档管理"));
    ASSERT_EQ(about.tabs()->count(), 1);
    EXPECT_EQ(about.tabs()->tabText(0), QStringLiteral("关于 沛澜智慧文档管理"));
    EXPECT_TRUE(about.aboutPage()->pdfVersionLine().startsWith(QStringLiteral("Vantor PDF Library 版本: ")));
    // The SQLite the program runs on, not a fixed number.
    EXPECT_EQ(about.aboutPage()->sqliteVersionLine(),
              QStringLiteral("SQLite 版本: ") + QStringLiteral(SQLITE_VERSION));
    about.show();
    QTest::keyClick(about.tabs(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(about.tabs()->currentIndex(), 0);
    about.accept();
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

} // namespace
