/*
 * Builds the main frame's ribbon in two stages. BuildRibbon first gives every command action its
 * caption, checkability, prompts and shortcuts and makes the application menu, then registers all
 * categories with the ribbon but builds only the widgets of the category in view. The other
 * categories wait in m_unbuiltCategories until completeRibbon runs: after the first paint, when
 * the active category changes, or when ribbon(), pageBox() or zoomBox() is called. The
 * quick-access list is read from the profile and drawn ahead by prepareFirstIcons;
 * setQuickAccessCommands writes it back only when it differs from the default. The recent-file
 * entries of the application menu are rebuilt each time the menu is about to show.
 */
#include "frame/MainFrame.h"

#include "command/CommandIds.h"
#include "command/CommandRouter.h"
#include "frame/CommandEntry.h"
#include "frame/DescribedMenuStyle.h"
#include "frame/ProgramIcons.h"
#include "frame/QuickAccessDlg.h"
#include "frame/RecentFileList.h"
#include "frame/RibbonBar.h"
#include "frame/RibbonFindEdit.h"
#include "frame/RibbonLayout.h"
#include "options/Registry.h"
#include "pdf/view/ZoomSteps.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

// The main frame's ribbon, its quick-access toolbar and the application menu.

namespace {

const QString kSettings = QStringLiteral("Settings");

} // namespace

bool CMainFrame::BuildRibbon()
{
    using RibbonLayout::Kind;
    CommandRouter& router = m_router;

    // A stored list replaces the default entirely, even when it is empty; an entry that is not a
    // number becomes id 0 through toInt.
    QList<int> quick = defaultQuickAccessCommands();
    const QVariant stored =
        CRegistry::GetProfileValue(kSettings, QStringLiteral("QuickAccessToolbar"), QVariant());
    if (stored.isValid()) {
        quick.clear();
        for (const QString& id : stored.toStringList())
            quick.append(id.toInt());
    }
    // Runs before any widget is made, so the worker's drawing overlaps the building of the first
    // category.
    prepareFirstIcons(quick);

    // Every command gets its caption and kind now, and the menus and accelerators are made: none
    // of it measures text, so it runs while the font database may still be being filled. The
    // widgets of the category in view are made next, those of the others once the window has been
    // painted or when something reaches for them.
    for (const RibbonLayout::Category& category : RibbonLayout::Categories()) {
        for (const RibbonLayout::Panel& spec : category.panels) {
            // inMenu turns true at the first menu button of a panel and stays true for the rest of
            // that panel, so menu items placed before any menu button are skipped here, just as
            // buildCategory drops them while openMenu is null.
            bool inMenu = false;
            for (const RibbonLayout::Element& e : spec.elements) {
                inMenu = inMenu || e.kind == Kind::MenuButton;
                // Id 0 marks a separator, which has no action.
                if (e.id == 0 || (e.kind == Kind::MenuItem && !inMenu))
                    continue;
                QAction* action = router.action(e.id);
                const QString caption = RibbonLayout::text(e.caption);
                if (e.kind == Kind::MenuItem) {
                    // Menu items always take the caption and are checkable, whatever an earlier
                    // element set.
                    action->setText(caption);
                    action->setCheckable(true);
                    action->setIcon(ProgramIcons::forCommand(e.id));
                    continue;
                }
                // A text already on the action is kept, so the first element naming a command
                // decides its caption.
                if (action->text().isEmpty())
                    action->setText(RibbonPanel::shownText(caption));
                if (e.kind == Kind::CheckBox || e.kind == Kind::RadioButton)
                    action->setCheckable(true);
            }
        }
    }
    for (const RibbonLayout::CommandPrompt& prompt : RibbonLayout::CommandPrompts()) {
        // The prompt holds the status tip, then a newline, then the tool tip; value() yields an
        // empty string for a missing part, so a prompt without a newline leaves the tool tip
        // empty.
        const QStringList parts = RibbonLayout::text(prompt.prompt).split(QLatin1Char('\n'));
        QAction* action = router.action(prompt.id);
        action->setStatusTip(parts.value(0));
        action->setToolTip(parts.value(1));
    }
    buildApplicationMenu();
    // The accelerators belong to the commands' actions, so they follow the same state.
    std::map<int, QList<QKeySequence>> keys;
    // Grouping by id lets one command take several accelerators, since setShortcuts replaces
    // rather than adds.
    for (const auto& accelerator : RibbonLayout::Accelerators())
        keys[accelerator.id].append(QKeySequence(QString::fromLatin1(accelerator.keys)));
    for (const auto& [id, sequences] : keys) {
        QAction* action = router.action(id);
        action->setShortcuts(sequences);
        action->setShortcutContext(Qt::WindowShortcut);
        // Adding the action to the window makes its shortcut work even while no visible widget
        // carries the action.
        addAction(action);
    }

    // addCategory returns each category's index; every one starts unbuilt, and buildCategory
    // removes it from the list.
    for (const RibbonLayout::Category& category : RibbonLayout::Categories())
        m_unbuiltCategories.append(m_ribbon->addCategory(RibbonLayout::text(category.name)));
    buildCategory(m_ribbon->activeCategory());
    // Switching category builds every remaining one, not only the one switched to.
    connect(m_ribbon, &RibbonBar::activeCategoryChanged, this, &CMainFrame::completeRibbon);

    // Besides filling the toolbar, this writes the list back, or removes the stored key when it
    // equals the default.
    setQuickAccessCommands(quick);
    connect(m_ribbon, &RibbonBar::quickAccessMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        // The menu lives on the stack and exec blocks until it closes, so it is destroyed right
        // after.
        menu.addAction(commandEntry(m_router, &menu, Cmd::Customize, tr("自定义快速访问工具栏...")));
        menu.exec(at);
    });
    return true;
}

void CMainFrame::prepareFirstIcons(const QList<int>& quickAccess)
{
    // The first category is in view at start: its buttons' icons and those of the quick-access
    // toolbar are drawn on a worker while the widgets are made, at the screen's scale.
    const qreal ratio = devicePixelRatioF();
    // The style's metric is scaled by the screen ratio: for example, a 32-pixel metric at a ratio
    // of 1.5 gives 48 pixels.
    const int large = qRound(QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize) * ratio);
    const int small = qRound(QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize) * ratio);
    QList<std::pair<int, int>> icons;
    // front() is taken as the category in view at start; justified panels get small buttons in
    // buildCategory, so their icons are drawn at the small size.
    for (const RibbonLayout::Panel& panel : RibbonLayout::Categories().front().panels) {
        for (const RibbonLayout::Element& e : panel.elements) {
            if (e.kind == RibbonLayout::Kind::Button)
                icons.append({e.id, panel.justified ? small : large});
        }
    }
    // The quick-access toolbar always shows small icons.
    for (int id : quickAccess)
        icons.append({id, small});
    ProgramIcons::prepare(icons);
}

void CMainFrame::buildCategory(int index)
{
    // removeOne fails for a category already built or never listed, which makes a second call a
    // no-op.
    if (!m_unbuiltCategories.removeOne(index))
        return;
    using RibbonLayout::Kind;
    CommandRouter& router = m_router;
    const RibbonLayout::Category& category = RibbonLayout::Categories().at(index);
    for (const RibbonLayout::Panel& spec : category.panels) {
        RibbonPanel* panel = m_ribbon->addPanel(index, RibbonLayout::text(spec.name), spec.justified);
        // Menu items attach to the latest menu button of the same panel; the menu is reset for
        // each panel.
        QMenu* openMenu = nullptr;
        for (const RibbonLayout::Element& e : spec.elements) {
            const QString caption = RibbonLayout::text(e.caption);
            switch (e.kind) {
            case Kind::Button:
                if (spec.justified)
                    panel->addSmallButton(e.id, caption, ProgramIcons::forCommand(e.id));
                else
                    panel->addLargeButton(e.id, caption, ProgramIcons::forCommand(e.id));
                break;
            case Kind::CheckBox:
                panel->addCheckBox(e.id, caption);
                break;
            case Kind::RadioButton:
                panel->addRadioButton(e.id, caption);
                break;
            case Kind::SearchBox: {
                // This group is closed only by a later menu button's endGroup, which keeps the
                // search box and that button together.
                panel->beginGroup();
                m_searchBox = new CRibbonFindEdit(m_router, e.id);
                m_searchBox->setObjectName(QStringLiteral("searchBox1538"));
                // Ten widths of "M" make the box wide enough for a short query.
                m_searchBox->setFixedWidth(m_searchBox->fontMetrics().horizontalAdvance(QLatin1Char('M')) *
                                           10);
                // The caption is the first text shown; GetSearchText treats the prompt as empty.
                m_searchBox->setText(caption);
                panel->addElement(e.id, caption, m_searchBox);
                break;
            }
            case Kind::MenuButton:
                // Parented to the frame, so the menu lives as long as the window.
                openMenu = new QMenu(this);
                panel->addMenuButton(e.id, openMenu);
                panel->endGroup();
                break;
            case Kind::MenuItem:
                if (!openMenu)
                    break;
                if (e.id == 0) {
                    openMenu->addSeparator();
                } else {
                    openMenu->addAction(router.action(e.id));
                }
                break;
            case Kind::ZoomBox: {
                m_zoomBox = new QComboBox;
                m_zoomBox->setObjectName(QStringLiteral("zoomBox35021"));
                m_zoomBox->setEditable(true);
                m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
                // The PDF view reads the selected index against the same steps.
                for (const ZoomSteps::Step& step : ZoomSteps::kSteps)
                    m_zoomBox->addItem(ZoomSteps::text(step), step.boxData);
                // The zoom step selected at start.
                m_zoomBox->setCurrentIndex(ZoomSteps::kSelected);
                m_zoomBox->setMinimumContentsLength(5);
                const int id = e.id;
                // A choice from the list and a typed value confirmed with Enter route the same
                // command, which reads the box.
                connect(m_zoomBox, &QComboBox::activated, this, [this, id] { m_router.route(id); });
                connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this,
                        [this, id] { m_router.route(id); });
                panel->addElement(e.id, caption, m_zoomBox);
                break;
            }
            case Kind::PageBox: {
                // This group is closed after the page-count button that follows the box.
                panel->beginGroup();
                auto* box = new QWidget;
                auto* row = new QHBoxLayout(box);
                row->setContentsMargins(0, 0, 0, 0);
                row->addWidget(new QLabel(caption, box));
                // The box starts at page 1; GetPageEditNumber reads its leading number.
                m_pageBox = new QLineEdit(QStringLiteral("1"), box);
                m_pageBox->setObjectName(QStringLiteral("pageBox35020"));
                // Six widths of "0" leave room for six digits.
                m_pageBox->setFixedWidth(m_pageBox->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 6);
                row->addWidget(m_pageBox);
                const int id = e.id;
                connect(m_pageBox, &QLineEdit::returnPressed, this, [this, id] { m_router.route(id); });
                panel->addElement(e.id, caption, box);
                break;
            }
            }
            // The page box and its page-count button share a row.
            if (e.kind == Kind::Button && e.id == Cmd::PdfPageCount) {
                panel->endGroup();
                // Its caption is the open document's page count, set by the view's update.
                if (auto* label = qobject_cast<QAbstractButton*>(panel->items().constLast().widget)) {
                    QAction* action = router.action(e.id);
                    // The connection uses the label as context, so it ends when the label is
                    // destroyed.
                    connect(action, &QAction::changed, label, [panel, label, action] {
                        // Empty or unchanged text is skipped, so the panel is remeasured only when
                        // the count really changes.
                        if (action->text().isEmpty() || action->text() == label->text())
                            return;
                        label->setText(action->text());
                        // A longer count widens the panel the ribbon has fitted.
                        panel->remeasure();
                    });
                }
            }
        }
    }
}

void CMainFrame::completeRibbon()
{
    // buildCategory removes the first index each time, so the loop ends once every category is
    // built.
    while (!m_unbuiltCategories.isEmpty())
        buildCategory(m_unbuiltCategories.constFirst());
}

bool CMainFrame::event(QEvent* event)
{
    // Right after the first painting: the ribbon's pages not in view, then what waits for the
    // window to be on the screen.
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // A zero-delay timer runs after the current paint has finished, so building the hidden
        // pages does not delay the first frame.
        QTimer::singleShot(0, this, [this] {
            completeRibbon();
            Q_EMIT firstPainted();
        });
    }
    return QMainWindow::event(event);
}

RibbonBar* CMainFrame::ribbon() const
{
    // Whoever reaches into the ribbon finds all of it.
    const_cast<CMainFrame*>(this)->completeRibbon();
    return m_ribbon;
}

QLineEdit* CMainFrame::pageBox() const
{
    const_cast<CMainFrame*>(this)->completeRibbon();
    return m_pageBox;
}

QComboBox* CMainFrame::zoomBox() const
{
    const_cast<CMainFrame*>(this)->completeRibbon();
    return m_zoomBox;
}

QList<int> CMainFrame::defaultQuickAccessCommands()
{
    return QList<int>(RibbonLayout::QuickAccessCommands().begin(), RibbonLayout::QuickAccessCommands().end());
}

void CMainFrame::setQuickAccessCommands(const QList<int>& ids)
{
    CommandRouter& router = m_router;
    // The toolbar is emptied first, so the list given replaces the current one; a command without
    // text shows its id as a number.
    m_ribbon->clearQuickAccess();
    for (int id : ids) {
        QAction* action = router.action(id);
        m_ribbon->addQuickAccess(id, action->text().isEmpty() ? QString::number(id) : action->text(),
                                 ProgramIcons::forCommand(id));
    }
    // The ids are stored as decimal strings, the form BuildRibbon reads back with toInt.
    QStringList stored;
    for (int id : ids)
        stored.append(QString::number(id));
    // Storing nothing for the default list means a later change of the default reaches users who
    // never customised it.
    if (ids == defaultQuickAccessCommands()) {
        // The group and name written by WriteProfileValue, joined as the profile's key.
        const QString key = QStringLiteral("Settings/QuickAccessToolbar");
        auto profile = CRegistry::profile();
        if (profile->contains(key))
            profile->remove(key);
    } else
        CRegistry::WriteProfileValue(kSettings, QStringLiteral("QuickAccessToolbar"), stored);
}

QList<QPair<int, QString>> CMainFrame::quickAccessCandidates() const
{
    QList<QPair<int, QString>> commands;
    QList<int> seen;
    // The first caption seen for an id wins: ribbon buttons, then the default commands, then the
    // application menu, then its bottom entries.
    auto add = [&](int id, const QString& caption) {
        if (id == 0 || seen.contains(id))
            return;
        seen.append(id);
        commands.append({id, RibbonPanel::shownText(caption)});
    };
    // ribbon() builds every category first, so buttons on pages never opened are listed too.
    RibbonBar* bar = ribbon();
    for (int c = 0; c < bar->categoryCount(); ++c) {
        for (RibbonPanel* panel : bar->panels(c)) {
            for (const RibbonItem& item : panel->items()) {
                // Only captioned buttons count; the search, zoom and page boxes are not
                // QAbstractButton and are left out.
                if (!item.caption.isEmpty() && qobject_cast<QAbstractButton*>(item.widget))
                    add(item.id, item.caption);
            }
        }
    }
    for (int id : defaultQuickAccessCommands())
        add(id, m_router.action(id)->text());
    for (const auto& item : RibbonLayout::MainMenu()) {
        for (const auto& entry : item.entries)
            add(entry.id, RibbonLayout::text(entry.caption));
        // A menu item with sub-entries offers only those entries; a separator has no caption and
        // is skipped.
        if (item.caption && item.entries.empty())
            add(item.id, RibbonLayout::text(item.caption));
    }
    for (const auto& item : RibbonLayout::MainMenuBottom())
        add(item.id, RibbonLayout::text(item.caption));
    return commands;
}

void CMainFrame::OnCustomize()
{
    // The dialog starts from the commands the toolbar shows now; a cancelled dialog changes
    // nothing.
    QuickAccessDlg dialog(quickAccessCandidates(), m_ribbon->quickAccessIds(), this);
    if (dialog.exec() == QDialog::Accepted)
        setQuickAccessCommands(dialog.chosen());
}

void CMainFrame::buildApplicationMenu()
{
    using RibbonLayout::MenuEntry;
    m_appMenu = new QMenu(this);
    m_appMenu->setToolTipsVisible(true);
    m_appMenu->setObjectName(QStringLiteral("applicationMenu"));
    for (const auto& item : RibbonLayout::MainMenu()) {
        // A null caption marks a separator.
        if (!item.caption) {
            m_appMenu->addSeparator();
            continue;
        }
        const QString caption = RibbonLayout::text(item.caption);
        if (item.entries.empty()) {
            m_appMenu->addAction(
                commandEntry(m_router, m_appMenu, item.id, caption, ProgramIcons::forCommand(item.id)));
            continue;
        }
        QMenu* sub = m_appMenu->addMenu(ProgramIcons::forCommand(item.id), caption);
        sub->setToolTipsVisible(true);
        // Parented to the submenu, so the style is deleted along with it.
        auto* style = new DescribedMenuStyle;
        style->setParent(sub);
        sub->setStyle(style);
        for (const MenuEntry& entry : item.entries) {
            const QString text = RibbonLayout::text(entry.caption);
            if (entry.type == MenuEntry::Label)
                sub->addSection(text);
            else {
                // The description shows under the caption.
                const QString description = RibbonLayout::text(entry.description);
                // Caption and description are joined by a tab; an entry without a description gets
                // its caption alone.
                sub->addAction(commandEntry(m_router, sub, entry.id,
                                            description.isEmpty() ? text : text + '\t' + description,
                                            ProgramIcons::forCommand(entry.id), description));
            }
        }
    }
    // The recent-file entries are inserted right after this section.
    m_recentSection = m_appMenu->addSection(RibbonLayout::text(RibbonLayout::kRecentFilesLabel));
    m_appMenu->addSeparator();
    for (const auto& item : RibbonLayout::MainMenuBottom())
        m_appMenu->addAction(commandEntry(m_router, m_appMenu, item.id, RibbonLayout::text(item.caption),
                                          ProgramIcons::forCommand(item.id)));
    connect(m_appMenu, &QMenu::aboutToShow, this, [this] {
        // Updating now gives the menu's commands their current enabled and checked states before
        // it shows.
        m_router.updateNow();
        refreshRecentFiles();
    });
    m_ribbon->applicationButton()->setText(RibbonLayout::text(RibbonLayout::kApplicationButtonText));
    m_ribbon->applicationButton()->setToolTip(
        RibbonLayout::text(RibbonLayout::kApplicationButtonDescription));
    m_ribbon->setApplicationMenu(m_appMenu);
    // Fills the recent files once at start, before the menu is first opened.
    refreshRecentFiles();
}

void CMainFrame::refreshRecentFiles()
{
    // Deleting the previous entries also takes them out of the menu.
    qDeleteAll(m_recentActions);
    m_recentActions.clear();
    const QStringList paths = RecentFileList::load();
    QAction* before = nullptr;
    const QList<QAction*> actions = m_appMenu->actions();
    // before is the action following the section (the separator added after it), or null when none
    // follows, in which case insertAction appends at the end.
    const int at = actions.indexOf(m_recentSection);
    if (at >= 0 && at + 1 < actions.size())
        before = actions.at(at + 1);
    int number = 1;
    for (const QString& path : paths) {
        // number % 10 gives the first nine entries the mnemonics 1 to 9, the tenth 0 and the
        // eleventh 1 again.
        auto* entry = new QAction(
            QStringLiteral("&%1 %2").arg(QString::number(number % 10), QFileInfo(path).fileName()),
            m_appMenu);
        entry->setToolTip(path);
        // The path is captured by value, so each entry keeps its own file.
        connect(entry, &QAction::triggered, this, [this, path] { Q_EMIT recentFileChosen(path); });
        m_appMenu->insertAction(before, entry);
        m_recentActions.append(entry);
        ++number;
    }
}
