#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

class CommandRouter;
class QAbstractButton;
class QAction;
class QBoxLayout;
class QGridLayout;
class QLabel;
class QMenu;
class RibbonPages;
class QTabBar;
class QToolButton;
class QHBoxLayout;

// One element of a ribbon panel as the ribbon shows it: the command id and its caption as given
// ("选择 文件\n": the part before "\n" is shown, a space breaks a large button's caption).
struct RibbonItem
{
    int id = 0;
    QString caption;
    QWidget* widget = nullptr;
};

// One panel of a category: large buttons side by side, or (justified) small elements in
// columns of three, with the panel's name under them. A narrow ribbon shows it smaller: its large
// buttons as small ones with their captions, then without them, then the whole panel as one
// button that drops its elements down.
class RibbonPanel : public QFrame
{
    Q_OBJECT

public:
    enum class Size
    {
        Large,
        Medium, // large buttons as small ones, captions beside their icons
        Small,  // large buttons as small ones, icons only
        Collapsed
    };

    RibbonPanel(CommandRouter& router, const QString& name, bool justified, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    const QList<RibbonItem>& items() const { return m_items; }

    QToolButton* addLargeButton(int id, const QString& caption, const QIcon& icon);
    QToolButton* addSmallButton(int id, const QString& caption, const QIcon& icon);
    QAbstractButton* addCheckBox(int id, const QString& caption);
    QAbstractButton* addRadioButton(int id, const QString& caption);
    // A button that only opens its menu (no caption, no image: an arrow).
    QToolButton* addMenuButton(int id, QMenu* menu);
    // Any other element (a search box, a zoom box) that shows the command id.
    void addElement(int id, const QString& caption, QWidget* widget);
    // Several elements in one row of a column (a box with its button).
    void beginGroup();
    void endGroup();

    // The text a caption shows ("New Library\n" shows "New Library").
    static QString shownText(const QString& caption);

    // The colour of the panel's name; an invalid colour gives back the inherited one.
    void setCaptionColour(const QColor& colour);

    Size shownSize() const { return m_size; }
    void setShownSize(Size size);
    // Whether the panel has a distinct look at that size (a panel without large buttons has no
    // medium or small one).
    bool offersSize(Size size) const;
    // The panel's width at that size.
    int widthAt(Size size);
    // An element changed its width: the ribbon measures the panel again.
    void remeasure() { forgetWidths(); }
    // The button that stands for the collapsed panel, and the drop-down with its elements.
    QToolButton* collapsedButton() const { return m_collapsedButton; }
    QWidget* dropDown() const { return m_dropDown; }

Q_SIGNALS:
    // The elements changed, so the widths at each size are to be measured again.
    void contentChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Placed
    {
        QWidget* widget;
        bool large;
    };

    void place(QWidget* widget, bool large);
    void putInGrid(QWidget* widget, bool large);
    void relayout();
    void applySize(Size size);
    void styleLargeButton(QToolButton* button, Size size);
    void forgetWidths();

    CommandRouter& m_router;
    QString m_name;
    bool m_justified = false;
    QWidget* m_body = nullptr;
    QGridLayout* m_grid = nullptr;
    QToolButton* m_collapsedButton = nullptr;
    QFrame* m_dropDown = nullptr;
    QList<Placed> m_placed;
    Size m_size = Size::Large;
    QList<int> m_widths; // by size; empty until measured
    int m_largeHeight = 0;
    QLabel* m_caption = nullptr;
    int m_column = 0;
    int m_row = 0;
    QHBoxLayout* m_group = nullptr;
    QList<RibbonItem> m_items;
};

// The ribbon: the application button and the quick-access toolbar on top, the categories as
// tabs, the active category's panels below. Double-clicking a tab collapses it to the tabs.
class RibbonBar : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonBar(CommandRouter& router, QWidget* parent = nullptr);

    int addCategory(const QString& name);
    int categoryCount() const;
    QString categoryName(int index) const;
    RibbonPanel* addPanel(int category, const QString& name, bool justified = false);
    void removePanel(RibbonPanel* panel);
    QList<RibbonPanel*> panels(int category) const;
    RibbonPanel* findPanel(int category, const QString& name) const;

    void setActiveCategory(int index);
    int activeCategory() const;

    QToolButton* applicationButton() const { return m_appButton; }
    void setApplicationMenu(QMenu* menu);
    // A small button for the command in the quick-access toolbar.
    QToolButton* addQuickAccess(int id, const QString& caption, const QIcon& icon);
    QList<int> quickAccessIds() const { return m_quickIds; }
    void clearQuickAccess();

    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }

    // The colours of one of the four looks (blue, black, silver, aqua).
    void setLook(int look);

    // Ties a widget to the command's action: enabled and checked follow it, a click triggers it.
    static void bind(QAbstractButton* button, QAction* action);

    // Sizes every category's panels to the width the ribbon has now.
    void recalcLayout();

Q_SIGNALS:
    void activeCategoryChanged(int index);
    // A right click on the row of the application button and the quick-access toolbar.
    void quickAccessMenuRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CommandRouter& m_router;
    QToolButton* m_appButton = nullptr;
    QHBoxLayout* m_quickLayout = nullptr;
    QList<int> m_quickIds;
    QList<QToolButton*> m_quickButtons;
    QTabBar* m_tabs = nullptr;
    RibbonPages* m_pages = nullptr;
    QToolButton* m_collapseButton = nullptr;
    QList<QHBoxLayout*> m_pageLayouts;
    QColor m_captionColour;
    bool m_collapsed = false;
};
