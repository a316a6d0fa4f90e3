// A library's PDF file opens in a PDF window that the main frame's PDF category drives.
#include "PdfWindows.h"
#include "ChildFrame.h"
#include "CommandIds.h"
#include "LibraryProgram.h"
#include "PDFDoc.h"
#include "PDFView.h"
#include "PdfComponent.h"
#include "RecentFileList.h"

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
        QTRY_COMPARE(view->PageCount, 3);
        EXPECT_FALSE(view->PageBitmap.isNull());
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

} // namespace
