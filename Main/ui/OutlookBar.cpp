/*
 * Builds a dock whose widget is a toolbox holding one margin-free page, and keeps the dock's title
 * equal to the text of the toolbox's current page.
 */
#include "ui/OutlookBar.h"

#include <QToolBox>
#include <QVBoxLayout>

COutlookBar::COutlookBar(const QIcon& pageImage, QWidget* parent) : QDockWidget(parent)
{
    m_outlook = new QToolBox(this);
    m_outlook->setObjectName(QStringLiteral("outlookWnd33003"));
    setWidget(m_outlook);
    m_page = new QWidget(m_outlook);
    m_page->setObjectName(QStringLiteral("outlookPage33004"));
    auto* layout = new QVBoxLayout(m_page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_outlook->addItem(m_page, pageImage, tr("默认库"));
    connect(m_outlook, &QToolBox::currentChanged, this, &COutlookBar::showTabName);
    // The first page became current before the connection existed, so the title is set once here.
    showTabName();
}

void COutlookBar::showTabName()
{
    const int current = m_outlook->currentIndex();
    if (current >= 0)
        setWindowTitle(m_outlook->itemText(current));
}
