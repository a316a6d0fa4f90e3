/*
 * Moves a tab widget to its next page, wrapping from the last page back to the first.
 */
#include "organise/InfoTabPage.h"

#include <QTabBar>
#include <QTabWidget>

void SelectNextTabPage(QTabWidget* tabs)
{
    if (!tabs || tabs->count() == 0)
        return;
    tabs->setCurrentIndex((tabs->currentIndex() + 1) % tabs->count());
    tabs->tabBar()->setFocus();
}
