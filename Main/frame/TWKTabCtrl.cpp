/*
 * A QTabWidget that also records up to kMaxPages pages in a fixed array of QPointer, so a page
 * destroyed by its host dialog reads back as null. AddPage fills both the array and the tabs, and
 * Ctrl+Tab cycles the tabs.
 */
#include "frame/TWKTabCtrl.h"

#include "frame/TWKTabPanel.h"

#include <QKeyEvent>
#include <QTabBar>

CTWKTabCtrl::CTWKTabCtrl(QWidget* parent) : QTabWidget(parent) {}

int CTWKTabCtrl::AddPage(const QString& title, CTWKTabPanel* page)
{
    // A sixteenth page has no slot.
    if (!page || m_count >= kMaxPages)
        return -1;
    page->setWindowTitle(title);
    m_pages[m_count] = page;
    ++m_count;
    return addTab(page, title);
}

CTWKTabPanel* CTWKTabCtrl::page(int index) const
{
    return index >= 0 && index < m_count ? m_pages[index].data() : nullptr;
}

bool CTWKTabCtrl::SaveAllPages()
{
    // Goes through all 15 slots, not only the first m_count; an empty slot or one whose page was
    // destroyed is skipped.
    for (const auto& page : m_pages) {
        if (page && !page->SavePage())
            return false;
    }
    return true;
}

void CTWKTabCtrl::ArrangePages()
{
    ShowPage(currentIndex() < 0 ? 0 : currentIndex());
}

void CTWKTabCtrl::ShowPage(int index)
{
    if (index >= 0 && index < count())
        setCurrentIndex(index);
}

void CTWKTabCtrl::SelectNextTabPage()
{
    // Wraps around: with 3 tabs, index 2 moves to 0.
    if (count() > 0)
        setCurrentIndex((currentIndex() + 1) % count());
}

void CTWKTabCtrl::setMinimumTabWidth(int width)
{
    tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: %1px; }").arg(width));
}

void CTWKTabCtrl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ControlModifier)) {
        SelectNextTabPage();
        event->accept();
        return;
    }
    QTabWidget::keyPressEvent(event);
}
