#include "ui/TWKDialogBar.h"

#include <QEvent>

// The client area of a dialog bar: it asks for the pane's default size and tells the bar when
// its own size changes, whatever moved it (the dock, a title bar coming or going, floating).
class DialogBarPanel : public QWidget
{
public:
    explicit DialogBarPanel(CTWKDialogBar* bar) : QWidget(bar), m_bar(bar) {}

    QSize sizeHint() const override
    {
        return m_bar->defaultSize().isValid() ? m_bar->defaultSize() : QWidget::sizeHint();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_bar->panelResized();
    }

private:
    CTWKDialogBar* m_bar;
};

CTWKDialogBar::CTWKDialogBar(const QString& title, QWidget* parent) : QDockWidget(title, parent)
{
    m_panel = new DialogBarPanel(this);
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
    m_panel->updateGeometry();
    return true;
}

QSize CTWKDialogBar::sizeHint() const
{
    QSize size = QDockWidget::sizeHint();
    size.setHeight(AdjustHeight(size.height()));
    return size;
}

void CTWKDialogBar::panelResized()
{
    const QSize size = m_panel->size();
    if (size.width() == 0 || !m_initialized)
        return;
    m_memDC.EnsureSize(size.width(), size.height());
    if (isVisible())
        m_panel->update();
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
