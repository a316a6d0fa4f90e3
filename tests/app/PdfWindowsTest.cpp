// A library's PDF file opens in a PDF window that the main frame's PDF category drives.
#include "app/PdfWindows.h"
#include "LibraryProgram.h"
#include "Platform/pdf/PdfComponent.h"
#include "command/CommandIds.h"
#include "frame/ChildFrame.h"
#include "frame/RecentFileList.h"
#include "frame/RibbonBar.h"
#include "pdf/view/PDFDoc.h"
#include "pdf/view/PDFView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPainter>
#include <QPdfWriter>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool writePages(const QString& path, int pages)
{
    QPdfWriter writer(path);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(200, 200, QStringLiteral("Page %1").arg(i + 1));
    }
    return painter.end();
}

TEST(PdfWindowsTest, LibraryFileOpensOnceInAPdfWindowDrivenByTheRibbon)
{
    RegisterFullPdfComponent();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(writePages(path, 3));

    DefaultStoreHost host;
    LibraryProgram program(host);
    {
        PdfWindows pdfWindows(program.templates.pdf(), program.windows);
        program.frame->show();
        QObject* document = program.windows.openLibraryFile(path, QStringLiteral("/libs/a.twk"));
        auto* doc = qobject_cast<CPDFDoc*>(document);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->LibraryPath(), QStringLiteral("/libs/a.twk"));
        // A PDF opened from a library is offered under "最近文档".
        EXPECT_EQ(RecentFileList::load().value(0), path);
        ASSERT_EQ(program.windowCount(), 1);
        auto* child = program.frame->activeChild();
        ASSERT_NE(child, nullptr);
        auto* view = qobject_cast<CPDFView*>(child->view());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->PageCount == 3; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->PageBitmap.isNull(); }, 20000));
        // The zoom box's 75 %.
        EXPECT_EQ(view->ZoomPercent, 75);

        program.router.route(Cmd::PdfNextPage);
        EXPECT_EQ(program.frame->pageBox()->text(), QStringLiteral("2"));
        program.frame->pageBox()->setText(QStringLiteral("9"));
        program.router.route(Cmd::PdfPageBox);
        EXPECT_EQ(view->CurrentPage, 3);
        program.frame->zoomBox()->setCurrentIndex(7); // 200 %
        program.router.route(Cmd::PdfZoomBox);
        EXPECT_EQ(view->ZoomPercent, 200);
        program.router.updateNow();
        EXPECT_EQ(program.router.action(Cmd::PdfPageCount)->text(), QStringLiteral("/3 "));
        EXPECT_FALSE(program.router.action(Cmd::PdfNextPage)->isEnabled());
        EXPECT_TRUE(program.router.action(Cmd::PdfPreviousPage)->isEnabled());

        // Keys go through the router: the commands' states follow at the next turn of the event
        // loop, without anyone forcing them.
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, 5000));
        // What the focus change queued runs first, so that each key's turn of the loop is its own.
        QCoreApplication::processEvents();
        struct Key
        {
            Qt::Key key;
            int page;
            bool previous;
            bool next;
        };
        for (const Key& k : {Key{Qt::Key_Home, 1, false, true}, Key{Qt::Key_PageDown, 2, true, true},
                             Key{Qt::Key_End, 3, true, false}, Key{Qt::Key_PageUp, 2, true, true}}) {
            QTest::keyClick(view, k.key);
            QCoreApplication::processEvents();
            EXPECT_EQ(view->CurrentPage, k.page);
            EXPECT_EQ(program.router.action(Cmd::PdfPreviousPage)->isEnabled(), k.previous) << k.key;
            EXPECT_EQ(program.router.action(Cmd::PdfNextPage)->isEnabled(), k.next) << k.key;
        }

        // A page number beyond the int range shows the last page.
        program.frame->pageBox()->setText(QStringLiteral("99999999999"));
        program.router.route(Cmd::PdfPageBox);
        EXPECT_EQ(view->CurrentPage, 3);

        // The same file again: its window comes to the front, no second one.
        EXPECT_EQ(program.windows.openLibraryFile(path, QStringLiteral("/libs/a.twk")), document);
        EXPECT_EQ(program.windowCount(), 1);
        qDeleteAll(program.frame->mdiArea()->subWindowList());
    }
    // Without the PDF windows the template opens nothing again.
    EXPECT_FALSE(program.templates.pdf().canOpen());
}

TEST(PdfWindowsTest, ClosingTheLastTabActivatesItsNeighbour)
{
    RegisterFullPdfComponent();
    QTemporaryDir dir;
    DefaultStoreHost host;
    LibraryProgram program(host);
    auto pdfWindows = std::make_unique<PdfWindows>(program.templates.pdf(), program.windows);
    program.frame->show();
    QList<QObject*> documents;
    for (const char* name : {"one.pdf", "two.pdf", "three.pdf"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(writePages(path, 1));
        documents << program.windows.openLibraryFile(path, QString());
        ASSERT_NE(documents.last(), nullptr);
    }
    auto activeDocument = [&] {
        return program.frame->activeChild() ? program.frame->activeChild()->document() : nullptr;
    };
    // The first tab was active just before the last one, in a window that has the focus.
    program.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(program.frame.get()));
    QMdiArea* area = program.frame->mdiArea();
    area->setActiveSubWindow(area->subWindowList().first());
    area->setActiveSubWindow(area->subWindowList().last());
    ASSERT_EQ(activeDocument(), documents[2]);
    // Another window in front: the frame's commands still go to its current tab.
    {
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        EXPECT_EQ(activeDocument(), documents[2]);
    }
    program.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(program.frame.get()));
    auto settle = [] {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    };
    // The tab's own close button, as the user closes it.
    auto* tabs = area->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    auto* closeButton = qobject_cast<QAbstractButton*>(tabs->tabButton(2, QTabBar::RightSide));
    ASSERT_NE(closeButton, nullptr);
    closeButton->click();
    settle();
    EXPECT_EQ(program.windowCount(), 2);
    EXPECT_EQ(activeDocument(), documents[1]);
    // A tab in the middle: the area's own choice, the tab on its right.
    area->setActiveSubWindow(area->subWindowList().first());
    ASSERT_EQ(activeDocument(), documents[0]);
    program.frame->activeChild()->close();
    settle();
    EXPECT_EQ(program.windowCount(), 1);
    EXPECT_EQ(activeDocument(), documents[1]);
    qDeleteAll(program.frame->mdiArea()->subWindowList());
    settle();
    pdfWindows.reset();
}

// The PDF commands' prompts: the status text and the tooltip, on the action and its ribbon button.
TEST(PdfWindowsTest, ThePdfCommandsCarryTheirPrompts)
{
    DefaultStoreHost host;
    LibraryProgram program(host);
    struct Case
    {
        int id;
        const char* status;
        const char* tip;
    };
    const Case cases[] = {
        {Cmd::PdfPrint, "打印已打开的文件", "打印"},
        {Cmd::PdfSaveAs, "将已打开另存为外部文件夹下", "另存为"},
        {Cmd::PdfExport, "将已打开的文件导出到外部文件夹", "导出文件"},
        {Cmd::PdfProperties, "显示和编辑高级文档属性", "显示属性"},
        {Cmd::PdfOpenExternal, "使用默认PDF阅读器打开文件", "默认阅读器打开"},
        {Cmd::PdfPreviousPage, "显示前一页", "前一页"},
        {Cmd::PdfNextPage, "显示后一页", "后一页"},
        {Cmd::PdfZoomIn, "放大视图", "放大"},
        {Cmd::PdfZoomOut, "缩小视图", "缩小"},
    };
    program.frame->ribbon()->setActiveCategory(1);
    for (const Case& c : cases) {
        QAction* action = program.router.action(c.id);
        EXPECT_EQ(action->statusTip(), QString::fromUtf8(c.status)) << c.id;
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(c.tip)) << c.id;
        QWidget* button = nullptr;
        for (RibbonPanel* panel : program.frame->ribbon()->panels(1)) {
            for (const RibbonItem& item : panel->items()) {
                if (item.id == c.id)
                    button = item.widget;
            }
        }
        ASSERT_NE(button, nullptr) << c.id;
        EXPECT_EQ(button->statusTip(), QString::fromUtf8(c.status)) << c.id;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.tip)) << c.id;
    }
}

} // namespace
