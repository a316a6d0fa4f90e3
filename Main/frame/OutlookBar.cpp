/*
 * A tool box with one page, whose content widget the library view fills.
 */
#include "frame/OutlookBar.h"

#include "frame/ProgramIcons.h"

COutlookBar::COutlookBar(QWidget* parent) : QToolBox(parent)
{
    m_page = new QWidget(this);
    m_page->setObjectName(QStringLiteral("outlookPage33004"));
    addItem(m_page, ProgramIcons::own("library"), tr("默认库"));
}
