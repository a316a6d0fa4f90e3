/*
 * A dock widget that wraps one panel widget, whose setup runs once through initialize():
 * OnInitPanel, then Refresh, then a full layout. Until that setup succeeds, resizes and palette or
 * style changes do no work.
 */
#include "frame/TWKDialogBar.h"

#include <QEvent>
#include <QResizeEvent>

CTWKDialogBar::CTWKDialogBar(const QString& title, QWidget* parent) : QDockWidget(title, parent)
{
    m_panel = new QWidget(this);
    setWidget(m_panel);
}

bool CTWKDialogBar::initialize()
{
    if (m_initialized)
        return true;
    m_initialized = OnInitPanel();
    if (!m_initialized)
        return false;
    Refresh();
    OnLayout(true);
    return true;
}

bool CTWKDialogBar::OnInitPanel()
{
    m_defaultSize = m_panel->size();
    return true;
}

void CTWKDialogBar::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    const QSize size = m_panel->size();
    // A panel with zero width, or one not yet initialized, skips EnsureSize, the repaint and the
    // layout.
    if (size.width() == 0 || !m_initialized)
        return;
    m_memDC.EnsureSize(size.width(), size.height());
    if (isVisible())
        update();
    OnLayout(false);
}

bool CTWKDialogBar::event(QEvent* event)
{
    const bool handled = QDockWidget::event(event);
    if (m_initialized && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)) {
        OnLayout(true);
        update();
    }
    return handled;
}
