/*
 * Builds the ribbon from four parts: a top row with the application button, the quick-access
 * buttons and a collapse toggle; a tab bar of categories; and a stack with one page of panels per
 * category. Each element is tied by id to a QAction from the CommandRouter, so enabled and checked
 * states follow the action and clicks trigger it. Each page sits in a RibbonPageArea. When the
 * area's width changes or a panel reports new content, it shrinks panels from the right through
 * Medium, Small and Collapsed until the row fits. A RibbonPanel records its placed widgets so it
 * can rebuild its grid at another size, and it caches its width per size until its content, font
 * or style changes.
 */
#include "frame/RibbonBar.h"

#include "command/CommandIds.h"
#include "command/CommandRouter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

constexpr int kRows = 3;

int styleMetric(QStyle::PixelMetric which)
{
    return QApplication::style()->pixelMetric(which);
}

// The application button: its caption with room around it. In the window's own font: a bold one
// would load two more faces, the Chinese one large, for this one caption.
class ApplicationButton : public QToolButton
{
public:
    using QToolButton::QToolButton;
    QSize sizeHint() const override { return QToolButton::sizeHint() + QSize(12, 2); }
};

} // namespace

// The category pages over the look's gradient. The looks are palettes and this painting, not a
// style sheet: a style sheet over the ribbon made every button's measuring and painting go
// through its rules, a third of the window's start.
class RibbonPages : public QStackedWidget
{
public:
    using QStackedWidget::QStackedWidget;

    void setGradient(const QColor& top, const QColor& bottom)
    {
        m_top = top;
        m_bottom = bottom;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Until setGradient gets a valid top colour, nothing is painted here and the stack's own
        // background shows.
        if (m_top.isValid()) {
            QLinearGradient gradient(0, 0, 0, height());
            gradient.setColorAt(0, m_top);
            gradient.setColorAt(1, m_bottom);
            QPainter(this).fillRect(rect(), gradient);
        }
        QStackedWidget::paintEvent(event);
    }

private:
    QColor m_top;
    QColor m_bottom;
};

// Keeps the text before the first newline. A caption without one is returned whole, and one that
// starts with a newline shows as empty text.
QString RibbonPanel::shownText(const QString& caption)
{
    const int newline = caption.indexOf(QLatin1Char('\n'));
    return newline < 0 ? caption : caption.left(newline);
}

// The body (the grid of elements), the collapsed button and the caption share one vertical layout.
// Only one of body and collapsed button is shown at a time, and when the panel collapses the body
// moves into the popup drop-down.
RibbonPanel::RibbonPanel(CommandRouter& router, const QString& name, bool justified, QWidget* parent)
    : QFrame(parent), m_router(router), m_name(name), m_justified(justified)
{
    setObjectName(QStringLiteral("ribbonPanel"));
    setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 1);
    outer->setSpacing(1);
    m_body = new QWidget(this);
    m_grid = new QGridLayout(m_body);
    m_grid->setSpacing(2);
    m_grid->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body, 1);

    // Hidden until the panel is Collapsed. Its icon comes from the first element added with an
    // icon.
    m_collapsedButton = new QToolButton(this);
    m_collapsedButton->setObjectName(QStringLiteral("ribbonPanelButton"));
    m_collapsedButton->setText(name);
    m_collapsedButton->setToolTip(name);
    const int size = styleMetric(QStyle::PM_LargeIconSize);
    m_collapsedButton->setIconSize(QSize(size, size));
    m_collapsedButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_collapsedButton->setAutoRaise(true);
    m_collapsedButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_collapsedButton->hide();
    outer->addWidget(m_collapsedButton, 1);

    m_caption = new QLabel(name, this);
    m_caption->setObjectName(QStringLiteral("ribbonPanelCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_caption);

    // As a Qt::Popup the frame closes itself on a click outside it.
    m_dropDown = new QFrame(this, Qt::Popup);
    m_dropDown->setObjectName(QStringLiteral("ribbonPanelDropDown"));
    m_dropDown->setFrameShape(QFrame::StyledPanel);
    auto* dropLayout = new QVBoxLayout(m_dropDown);
    dropLayout->setContentsMargins(4, 4, 4, 4);
    connect(m_collapsedButton, &QToolButton::clicked, this, [this] {
        m_dropDown->adjustSize();
        // Under the button, and on the screen when the button is near its right edge.
        QPoint at = m_collapsedButton->mapToGlobal(QPoint(0, m_collapsedButton->height()));
        if (const QScreen* screen = m_collapsedButton->screen()) {
            const QRect room = screen->availableGeometry();
            // Clamps x so the popup's right edge stays on the available area. With room 0–1919, a
            // popup 300 wide and the button at 1800, x = min(1800, 1620) = 1620.
            at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - m_dropDown->width())));
        }
        m_dropDown->move(at);
        m_dropDown->show();
    });
}

void RibbonPanel::setCaptionColour(const QColor& colour)
{
    // Only Active and Inactive text are set; Disabled keeps the default palette's colour.
    QPalette palette;
    if (colour.isValid()) {
        palette.setColor(QPalette::Active, QPalette::WindowText, colour);
        palette.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    }
    m_caption->setPalette(palette);
}

// Inside a group, the widget joins the group's row and is not recorded, so relayout never moves it
// on its own. Outside a group it is recorded. At Large or Collapsed it is appended to the grid
// directly, because the grid already holds that arrangement; at Medium or Small the whole grid is
// rebuilt.
void RibbonPanel::place(QWidget* widget, bool large)
{
    if (m_group) {
        m_group->addWidget(widget);
    } else {
        m_placed.append({widget, large});
        if (m_size == Size::Large || m_size == Size::Collapsed)
            putInGrid(widget, large);
        else
            relayout();
    }
    // A command given from the drop-down closes it, as a menu closes.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        connect(button, &QAbstractButton::clicked, m_dropDown, &QWidget::hide);
    // Any new element drops the cached widths and makes the page area refit.
    forgetWidths();
}

// A column holds up to kRows small elements, and a large one takes a whole column. For example,
// two small elements go to (0,0) and (1,0). A large one then starts column 1, because m_row is 1,
// and spans rows 0–2. The next element begins at column 2, row 0.
void RibbonPanel::putInGrid(QWidget* widget, bool large)
{
    if (large) {
        if (m_row != 0)
            ++m_column;
        m_grid->addWidget(widget, 0, m_column, kRows, 1, Qt::AlignTop);
        ++m_column;
        m_row = 0;
        return;
    }
    m_grid->addWidget(widget, m_row, m_column, Qt::AlignLeft | Qt::AlignVCenter);
    if (++m_row == kRows) {
        m_row = 0;
        ++m_column;
    }
}

void RibbonPanel::relayout()
{
    // Taking an item only detaches it from the grid; the widgets keep their parent and are added
    // again below.
    while (QLayoutItem* item = m_grid->takeAt(0))
        delete item;
    m_column = 0;
    m_row = 0;
    // Collapsed, the drop-down shows the panel as it is at its largest.
    const bool large = m_size == Size::Large || m_size == Size::Collapsed;
    for (const Placed& placed : std::as_const(m_placed)) {
        // Large buttons are restyled for the target size. At Medium or Small they also go into the
        // grid as small cells.
        if (auto* button = qobject_cast<QToolButton*>(placed.widget); button && placed.large)
            styleLargeButton(button, large ? Size::Large : m_size);
        putInGrid(placed.widget, placed.large && large);
    }
    // Measured at once: the layouts keep their items' size hints until told.
    m_grid->invalidate();
    m_body->updateGeometry();
    layout()->invalidate();
    updateGeometry();
}

// Starts from the stored "ribbonText" property, not the current text, so each restyle begins from
// the unbroken caption. The minimum width is cleared first so a width set for Large does not keep
// a smaller button wide.
void RibbonPanel::styleLargeButton(QToolButton* button, Size size)
{
    QString text = button->property("ribbonText").toString();
    button->setMinimumWidth(0);
    if (size == Size::Large) {
        // A large button breaks its caption at the first space, as "选择 文件" reads in two lines.
        const int space = text.indexOf(QLatin1Char(' '));
        if (space > 0)
            text[space] = QLatin1Char('\n');
        button->setText(text);
        const int icon = styleMetric(QStyle::PM_LargeIconSize);
        button->setIconSize(QSize(icon, icon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // Never narrower than its caption: a ribbon too narrow shows the panel smaller instead.
        button->setMinimumWidth(std::max(icon + 16, button->sizeHint().width()));
        return;
    }
    button->setText(text);
    const int icon = styleMetric(QStyle::PM_SmallIconSize);
    button->setIconSize(QSize(icon, icon));
    button->setToolButtonStyle(size == Size::Medium ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    // Fills an empty tooltip with the caption. This matters most at Small, where the text is
    // hidden.
    if (button->toolTip().isEmpty())
        button->setToolTip(text);
}

void RibbonPanel::forgetWidths()
{
    m_widths.clear();
    Q_EMIT contentChanged();
}

// Medium and Small differ from Large only by restyling large placed buttons. A panel with none,
// such as a justified one, offers neither.
bool RibbonPanel::offersSize(Size size) const
{
    if (size == Size::Large || size == Size::Collapsed)
        return true;
    return std::any_of(m_placed.begin(), m_placed.end(), [](const Placed& placed) { return placed.large; });
}

void RibbonPanel::setShownSize(Size size)
{
    // A size the panel does not offer is ignored, and the current size stays.
    if (size != m_size && offersSize(size))
        applySize(size);
}

void RibbonPanel::applySize(Size size)
{
    if (size == m_size)
        return;
    // The height is recorded when leaving Large, so the smaller sizes can hold the panel at that
    // height.
    if (m_size == Size::Large)
        m_largeHeight = sizeHint().height();
    auto* outer = static_cast<QVBoxLayout*>(layout());
    // The body is reparented into the drop-down, and the caption gives way to the collapsed
    // button.
    if (size == Size::Collapsed) {
        outer->removeWidget(m_body);
        m_dropDown->layout()->addWidget(m_body);
        m_body->show();
        m_caption->hide();
        m_collapsedButton->show();
    } else if (m_size == Size::Collapsed) {
        m_dropDown->hide();
        m_dropDown->layout()->removeWidget(m_body);
        m_body->setParent(this);
        outer->insertWidget(0, m_body, 1);
        m_body->show();
        m_caption->show();
        m_collapsedButton->hide();
    }
    const bool wasLarge = m_size == Size::Large || m_size == Size::Collapsed;
    m_size = size;
    const bool large = m_size == Size::Large || m_size == Size::Collapsed;
    // Large and Collapsed share one grid, so switching between them needs no rebuild. A switch
    // involving Medium or Small always rebuilds, because large buttons must be restyled.
    if (wasLarge != large || !large)
        relayout();
    // The ribbon keeps its height whatever size its panels are shown at.
    setMinimumHeight(size == Size::Large ? 0 : m_largeHeight);
}

int RibbonPanel::widthAt(Size size)
{
    // A size the panel does not offer measures as INT_MAX, so fit never picks it.
    if (!offersSize(size))
        return std::numeric_limits<int>::max();
    // One slot per enum value; -1 means not yet measured.
    if (m_widths.isEmpty())
        m_widths = QList<int>(4, -1);
    int& width = m_widths[int(size)];
    if (width >= 0)
        return width;
    // The collapsed width is the collapsed button plus the side margins, with no size switch.
    if (size == Size::Collapsed) {
        const QMargins margins = layout()->contentsMargins();
        width = margins.left() + margins.right() + m_collapsedButton->sizeHint().width();
    } else if (size == m_size) {
        width = sizeHint().width();
    } else {
        const Size shown = m_size;
        applySize(size);
        width = sizeHint().width();
        applySize(shown);
    }
    return width;
}

void RibbonPanel::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // Fonts and styles change text and icon metrics, so the cached widths no longer hold.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        forgetWidths();
}

QToolButton* RibbonPanel::addLargeButton(int id, const QString& caption, const QIcon& icon)
{
    auto* button = new QToolButton(this);
    // The shown text is kept in a property so styleLargeButton can rebuild the label at any size.
    button->setProperty("ribbonText", shownText(caption));
    button->setIcon(icon);
    button->setAutoRaise(true);
    // Styled at Large when the panel is justified or collapsed, otherwise at the current size. It
    // is placed as large only outside justified panels.
    const bool large = m_justified || m_size == Size::Collapsed;
    styleLargeButton(button, large ? Size::Large : m_size);
    if (m_collapsedButton->icon().isNull())
        m_collapsedButton->setIcon(icon);
    RibbonBar::bind(button, m_router.action(id));
    m_items.append({id, caption, button});
    place(button, !m_justified);
    return button;
}

QToolButton* RibbonPanel::addSmallButton(int id, const QString& caption, const QIcon& icon)
{
    auto* button = new QToolButton(this);
    button->setText(shownText(caption));
    button->setIcon(icon);
    const int size = styleMetric(QStyle::PM_SmallIconSize);
    button->setIconSize(QSize(size, size));
    // Without an icon the button shows only text and leaves no space for an empty icon.
    button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    if (m_collapsedButton->icon().isNull())
        m_collapsedButton->setIcon(icon);
    RibbonBar::bind(button, m_router.action(id));
    m_items.append({id, caption, button});
    place(button, false);
    return button;
}

QAbstractButton* RibbonPanel::addCheckBox(int id, const QString& caption)
{
    auto* box = new QCheckBox(shownText(caption), this);
    QAction* action = m_router.action(id);
    // Making the action checkable before bind makes bind copy checkability and the checked state
    // to the box.
    action->setCheckable(true);
    RibbonBar::bind(box, action);
    m_items.append({id, caption, box});
    place(box, false);
    return box;
}

QAbstractButton* RibbonPanel::addRadioButton(int id, const QString& caption)
{
    auto* radio = new QRadioButton(shownText(caption), this);
    // The chain decides which one is checked; the buttons do not exclude each other by themselves.
    radio->setAutoExclusive(false);
    QAction* action = m_router.action(id);
    action->setCheckable(true);
    RibbonBar::bind(radio, action);
    m_items.append({id, caption, radio});
    place(radio, false);
    return radio;
}

// Not bound to the action: a click only opens the menu, and only the enabled state follows the
// action.
QToolButton* RibbonPanel::addMenuButton(int id, QMenu* menu)
{
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    button->setArrowType(Qt::DownArrow);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QAction* action = m_router.action(id);
    button->setEnabled(action->isEnabled());
    connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    m_items.append({id, QString(), button});
    place(button, false);
    return button;
}

void RibbonPanel::addElement(int id, const QString& caption, QWidget* widget)
{
    // Reparented to the panel. Only enabled follows the action; clicks do not go through it.
    widget->setParent(this);
    QAction* action = m_router.action(id);
    widget->setEnabled(action->isEnabled());
    connect(action, &QAction::changed, widget, [widget, action] { widget->setEnabled(action->isEnabled()); });
    m_items.append({id, caption, widget});
    place(widget, false);
}

void RibbonPanel::beginGroup()
{
    auto* row = new QWidget(this);
    // Cleared first so the row itself goes into the grid as one small cell. Only then does its
    // layout take later place calls, until endGroup.
    m_group = nullptr;
    place(row, false);
    m_group = new QHBoxLayout(row);
    m_group->setContentsMargins(0, 0, 0, 0);
    m_group->setSpacing(1);
}

void RibbonPanel::endGroup()
{
    m_group = nullptr;
}

RibbonBar::RibbonBar(CommandRouter& router, QWidget* parent) : QWidget(parent), m_router(router)
{
    setObjectName(QStringLiteral("ribbonBar"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(2, 2, 2, 0);
    top->setSpacing(2);
    m_appButton = new ApplicationButton(this);
    m_appButton->setObjectName(QStringLiteral("ribbonApplicationButton"));
    m_appButton->setPopupMode(QToolButton::InstantPopup);
    m_appButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    top->addWidget(m_appButton);
    m_quickLayout = new QHBoxLayout;
    m_quickLayout->setSpacing(0);
    top->addLayout(m_quickLayout);
    top->addStretch(1);
    m_collapseButton = new QToolButton(this);
    m_collapseButton->setAutoRaise(true);
    m_collapseButton->setArrowType(Qt::UpArrow);
    m_collapseButton->setToolTip(tr("最小化功能区"));
    connect(m_collapseButton, &QToolButton::clicked, this, [this] { setCollapsed(!m_collapsed); });
    top->addWidget(m_collapseButton);
    outer->addLayout(top);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("ribbonTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    // The filter catches double-clicks on the tabs.
    m_tabs->installEventFilter(this);
    outer->addWidget(m_tabs);

    m_pages = new RibbonPages(this);
    m_pages->setObjectName(QStringLiteral("ribbonPages"));
    outer->addWidget(m_pages);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        Q_EMIT activeCategoryChanged(index);
    });
    // While collapsed, clicking the current tab expands the ribbon. Another tab only switches
    // category, and the pages stay hidden.
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (m_collapsed && index == m_tabs->currentIndex())
            setCollapsed(false);
    });
    // The height follows the size hint, not the window.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

namespace {

// A category's panels: on a narrow window they are shown smaller, from the right, first with
// small buttons, then with icons only, then each as one button; only what is still too wide
// scrolls sideways. The bar takes its height only while it is needed.
class RibbonPageArea : public QScrollArea
{
public:
    explicit RibbonPageArea(QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The bar's own background shows through.
        viewport()->setAutoFillBackground(false);
    }
    QSize sizeHint() const override
    {
        if (!widget())
            return QScrollArea::sizeHint();
        QSize size = widget()->sizeHint();
        // A page not in view is fitted to the width when it is shown, so it asks for no bar.
        if (isVisible() && widget()->minimumSizeHint().width() > viewport()->width())
            size.rheight() += horizontalScrollBar()->sizeHint().height();
        return size;
    }
    // A width of 0 lets the window shrink below the panels, which then scroll.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

    // Fits the panels on the next pass of the event loop, once their elements are all added.
    void fitLater()
    {
        // Requests made before the event loop runs result in one fit.
        if (m_fitPending)
            return;
        m_fitPending = true;
        QMetaObject::invokeMethod(
            this, [this] { fit(); }, Qt::QueuedConnection);
    }

    // Plans all sizes before applying any. Every panel starts at Large, and separators and margins
    // count as fixed. Each stage then walks the panels from the right while the total exceeds the
    // width. For example, at width 800 with fixed 20 and three panels of 300, the total is 920.
    // Medium at 200 on the last panel gives 820, and on the middle one gives 720, where the walk
    // stops.
    void fit()
    {
        m_fitPending = false;
        QLayout* layout = widget() ? widget()->layout() : nullptr;
        // A page not in view has no width of its own yet; it is fitted when it is shown.
        if (!layout || !isVisible())
            return;
        using Size = RibbonPanel::Size;
        QList<RibbonPanel*> panels;
        int fixed = layout->contentsMargins().left() + layout->contentsMargins().right();
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (auto* panel = qobject_cast<RibbonPanel*>(item->widget()))
                panels.append(panel);
            else if (item->widget())
                fixed += item->sizeHint().width();
        }
        QList<Size> sizes(panels.size(), Size::Large);
        int total = fixed;
        for (RibbonPanel* panel : std::as_const(panels))
            total += panel->widthAt(Size::Large);
        for (Size stage : {Size::Medium, Size::Small, Size::Collapsed}) {
            for (qsizetype i = panels.size() - 1; i >= 0 && total > width(); --i) {
                const int now = panels[i]->widthAt(sizes[i]);
                const int then = panels[i]->widthAt(stage);
                // A stage that is not narrower, including one measured as INT_MAX, leaves the
                // panel as it was. A later stage still compares against the panel's current plan.
                if (then < now) {
                    total += then - now;
                    sizes[i] = stage;
                }
            }
        }
        // setShownSize skips panels whose size does not change.
        for (qsizetype i = 0; i < panels.size(); ++i)
            panels[i]->setShownSize(sizes[i]);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        // Refits only when the width changes. updateGeometry makes the parent ask again for
        // sizeHint, whose scroll-bar height depends on the width.
        if (event->size().width() != event->oldSize().width())
            fit();
        updateGeometry();
    }
    void showEvent(QShowEvent* event) override
    {
        QScrollArea::showEvent(event);
        // A page skipped while hidden is fitted here.
        fit();
    }

private:
    bool m_fitPending = false;
};

} // namespace

int RibbonBar::addCategory(const QString& name)
{
    // The page area and the tab are appended together, so a category's tab index is also its page
    // index and its m_pageLayouts index.
    auto* area = new RibbonPageArea(m_pages);
    auto* page = new QWidget(area);
    page->setObjectName(QStringLiteral("ribbonCategory"));
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // Panels go in before this stretch, which keeps them packed to the left.
    layout->addStretch(1);
    m_pageLayouts.append(layout);
    area->setWidget(page);
    // The pages' gradient shows through.
    page->setAutoFillBackground(false);
    m_pages->addWidget(area);
    return m_tabs->addTab(name);
}

int RibbonBar::categoryCount() const
{
    return m_tabs->count();
}

QString RibbonBar::categoryName(int index) const
{
    return m_tabs->tabText(index);
}

RibbonPanel* RibbonBar::addPanel(int category, const QString& name, bool justified)
{
    // An unknown category gives nullptr.
    if (category < 0 || category >= m_pageLayouts.size())
        return nullptr;
    QHBoxLayout* layout = m_pageLayouts.at(category);
    auto* panel = new RibbonPanel(m_router, name, justified, layout->parentWidget());
    if (m_captionColour.isValid())
        panel->setCaptionColour(m_captionColour);
    // Before the stretch, with a separator line after it.
    auto* line = new QFrame(panel->parentWidget());
    line->setObjectName(QStringLiteral("ribbonPanelSeparator"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    // count() - 1 is the stretch's slot, so the panel and then its line go just before it.
    layout->insertWidget(layout->count() - 1, panel);
    layout->insertWidget(layout->count() - 1, line);
    // Kept on the panel so removePanel can delete the line with it.
    panel->setProperty("separator", QVariant::fromValue<QObject*>(line));
    auto* area = static_cast<RibbonPageArea*>(m_pages->widget(category));
    // Content changes queue a refit of this category's page only.
    connect(panel, &RibbonPanel::contentChanged, area, &RibbonPageArea::fitLater);
    area->fitLater();
    return panel;
}

void RibbonBar::removePanel(RibbonPanel* panel)
{
    if (!panel)
        return;
    if (auto* line = panel->property("separator").value<QObject*>())
        delete line;
    delete panel;
    // fit returns at once for pages that are not visible.
    recalcLayout();
}

void RibbonBar::recalcLayout()
{
    for (int i = 0; i < m_pages->count(); ++i)
        static_cast<RibbonPageArea*>(m_pages->widget(i))->fit();
}

QList<RibbonPanel*> RibbonBar::panels(int category) const
{
    QList<RibbonPanel*> list;
    if (category < 0 || category >= m_pageLayouts.size())
        return list;
    QHBoxLayout* layout = m_pageLayouts.at(category);
    for (int i = 0; i < layout->count(); ++i) {
        if (auto* panel = qobject_cast<RibbonPanel*>(layout->itemAt(i)->widget()))
            list.append(panel);
    }
    return list;
}

RibbonPanel* RibbonBar::findPanel(int category, const QString& name) const
{
    for (RibbonPanel* panel : panels(category)) {
        if (panel->name() == name)
            return panel;
    }
    return nullptr;
}

void RibbonBar::setActiveCategory(int index)
{
    m_tabs->setCurrentIndex(index);
}

int RibbonBar::activeCategory() const
{
    return m_tabs->currentIndex();
}

void RibbonBar::setApplicationMenu(QMenu* menu)
{
    m_appButton->setMenu(menu);
}

QToolButton* RibbonBar::addQuickAccess(int id, const QString& caption, const QIcon& icon)
{
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setIcon(icon);
    const int size = styleMetric(QStyle::PM_SmallIconSize);
    button->setIconSize(QSize(size, size));
    button->setToolTip(RibbonPanel::shownText(caption));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bind(button, m_router.action(id));
    m_quickLayout->addWidget(button);
    m_quickIds.append(id);
    m_quickButtons.append(button);
    return button;
}

void RibbonBar::clearQuickAccess()
{
    // Deleting the buttons also takes them out of m_quickLayout.
    qDeleteAll(m_quickButtons);
    m_quickButtons.clear();
    m_quickIds.clear();
}

void RibbonBar::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click on the top row, above the tabs, asks for the quick-access menu; other clicks
    // get the default handling.
    if (event->pos().y() < m_tabs->geometry().top()) {
        Q_EMIT quickAccessMenuRequested(event->globalPos());
        event->accept();
        return;
    }
    QWidget::contextMenuEvent(event);
}

void RibbonBar::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    // Only the pages hide; the top row and the tabs stay.
    m_pages->setVisible(!collapsed);
    m_collapseButton->setArrowType(collapsed ? Qt::DownArrow : Qt::UpArrow);
    m_collapseButton->setToolTip(collapsed ? tr("展开功能区") : tr("最小化功能区"));
}

bool RibbonBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tabs && event->type() == QEvent::MouseButtonDblClick) {
        setCollapsed(!m_collapsed);
        // Consumed, so the tab bar does not also handle the double-click.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void RibbonBar::setLook(int look)
{
    struct Colours
    {
        const char* top;
        const char* bottom;
        const char* caption;
        const char* text;
    };
    // blue, black, silver; any other look keeps the colours it had.
    static const Colours looks[] = {
        {"#e3eefb", "#c5daf3", "#3b5f8a", "#15283f"},
        {"#5a5f66", "#3b3f45", "#d8dde3", "#f2f4f6"},
        {"#f4f5f7", "#dde1e6", "#4f5864", "#1f252c"},
    };
    // Looks are numbered from Cmd::LookFirst, so LookFirst + 1 picks the second row.
    const int index = look - Cmd::LookFirst;
    if (index < 0 || index > 2)
        return;
    const Colours& c = looks[index];
    m_pages->setGradient(QColor(QLatin1String(c.top)), QColor(QLatin1String(c.bottom)));
    // The texts under the pages, in the look's colour, and grey where they are disabled.
    QPalette texts;
    // Labels draw with WindowText and buttons with ButtonText, so both roles are set.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText}) {
        texts.setColor(QPalette::Active, role, QColor(QLatin1String(c.text)));
        texts.setColor(QPalette::Inactive, role, QColor(QLatin1String(c.text)));
        texts.setColor(QPalette::Disabled, role, QColor(0x9a, 0x9f, 0xa6));
    }
    m_pages->setPalette(texts);
    // Stored so that addPanel gives panels added later the same caption colour.
    m_captionColour = QColor(QLatin1String(c.caption));
    for (int category = 0; category < m_pageLayouts.size(); ++category) {
        for (RibbonPanel* panel : panels(category))
            panel->setCaptionColour(m_captionColour);
    }
}

void RibbonBar::bind(QAbstractButton* button, QAction* action)
{
    // Checkability is copied once here; sync can only turn it on later.
    button->setCheckable(action->isCheckable());
    auto sync = [button, action] {
        button->setEnabled(action->isEnabled());
        // A command with a prompt shows its status text and tooltip on every button of it.
        if (!action->statusTip().isEmpty()) {
            button->setStatusTip(action->statusTip());
            button->setToolTip(action->toolTip());
        }
        if (action->isCheckable()) {
            button->setCheckable(true);
            button->setChecked(action->isChecked());
        }
    };
    sync();
    connect(action, &QAction::changed, button, sync);
    // A checkable button has already toggled itself when clicked, so the action is triggered first
    // and sync then writes the action's state back.
    connect(button, &QAbstractButton::clicked, action, [action, sync] {
        action->trigger();
        // The chain's state wins over the toggle the click made.
        sync();
    });
}
