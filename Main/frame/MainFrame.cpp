#include "frame/MainFrame.h"

#include "pdf/binding/TextToInt.h"

#include "command/CommandIds.h"
#include "command/CommandRouter.h"
#include "frame/AboutDlg.h"
#include "frame/ChildFrame.h"
#include "frame/CommandEntry.h"
#include "frame/DocumentTemplates.h"
#include "frame/ProgramIcons.h"
#include "frame/RibbonBar.h"
#include "frame/RibbonFindEdit.h"
#include "frame/RibbonLayout.h"
#include "options/Registry.h"
#include "options/ServerAddress.h"
#include "ui/OwnDrag.h"

#include "Platform/shell/DesktopShell.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kSettings = QStringLiteral("Settings");

// The maker's pages behind the help commands, below the configured web site.
const QString kForumPage = QStringLiteral("forum");
const QString kSupportPage = QStringLiteral("support");
const QString kProblemReportPage = QStringLiteral("report");
const QString kUserGuide = QStringLiteral("Tarnwick PDF Quick Start Guide.pdf");

} // namespace

CMainFrame::CMainFrame(CommandRouter& router, QWidget* parent) : QMainWindow(parent), m_router(router)
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(ProgramIcons::application());

    // The stored look first, so that everything below is built in its colours.
    m_look = CRegistry::GetProfileInt(kSettings, QStringLiteral("ApplicationLook"), Cmd::LookDefault);

    // The tray menu measures no text: it is made while the font database may still be being
    // filled on its thread, as are the ribbon's commands and menus (BuildRibbon).
    buildTrayIcon();

    // The ribbon and the tabbed area are made inside their final parent: moving a built widget
    // tree into another parent styles all of it once more.
    auto* central = new QWidget(this);
    m_ribbon = new RibbonBar(m_router, central);
    // The look before the ribbon's contents, so that they are built in its colours.
    OnApplicationLook(m_look);
    BuildRibbon();

    m_statusPane = new QLabel(this);
    m_statusPane->setObjectName(QStringLiteral("statusPane35005"));
    statusBar()->addWidget(m_statusPane, 1);

    m_mdi = new QMdiArea(central);
    m_mdi->setViewMode(QMdiArea::TabbedView);
    m_mdi->setTabsClosable(true);
    m_mdi->setTabsMovable(true);
    m_mdi->setDocumentMode(true);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ribbon);
    layout->addWidget(m_mdi, 1);
    setCentralWidget(central);

    router.setChainProvider([this]() -> QList<ICommandTarget*> {
        CChildFrame* child = activeChild();
        return child ? child->commandTargets() : QList<ICommandTarget*>{};
    });
    setAcceptDrops(true);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] {
        refreshCaption();
        // A library window that becomes active shows the library category.
        if (activeIsLibrary() && m_ribbon)
            m_ribbon->setActiveCategory(libraryCategory());
        m_router.requestUpdate();
    });
    // Also while the frame goes: the router outlives it.
    connect(qApp, &QApplication::focusChanged, &m_router, [r = &m_router] { r->requestUpdate(); });
    connect(&router, &CommandRouter::updated, this, &CMainFrame::onUpdated);

    registerCommands();
    refreshCaption();
    // The first size fits the screen's free area, whatever its scale.
    QSize size(1200, 800);
    if (QScreen* shown = screen())
        size = size.boundedTo(shown->availableGeometry().size() * 9 / 10);
    resize(size);

    router.updateNow();
}

CMainFrame::~CMainFrame()
{
    // The children go first, while this frame is still whole for their signals.
    for (QMdiSubWindow* child : m_mdi->subWindowList())
        child->disconnect(this);
    m_mdi->disconnect(this);
    delete m_mdi;
    m_mdi = nullptr;
    CommandRouter& router = m_router;
    for (int id : m_registered)
        router.frameCommands().remove(id);
    router.setChainProvider({});
}

int CMainFrame::libraryCategory() const
{
    return RibbonLayout::LibraryCategory;
}

int CMainFrame::pdfCategory() const
{
    return RibbonLayout::PdfCategory;
}

void CMainFrame::registerCommands()
{
    CommandMap& map = m_router.frameCommands();
    auto on = [&](int id, std::function<void()> handler) {
        map.on(id, std::move(handler));
        m_registered.append(id);
    };
    auto onUpdate = [&](int id, CommandMap::Updater updater) {
        map.onUpdate(id, std::move(updater));
        m_registered.append(id);
    };

    // Library commands of the application: always there, export only with a child window.
    for (int id : {Cmd::NewLibrary, Cmd::OpenLibrary, Cmd::ImportLibraryFromZip})
        onUpdate(id, [](CommandState& s) { s.enable(true); });
    onUpdate(Cmd::ExportLibraryToZip, [this](CommandState& s) { s.enable(activeChild() != nullptr); });

    for (int id = Cmd::LookBlue; id <= Cmd::LookAqua; ++id) {
        on(id, [this, id] { OnApplicationLook(id); });
        onUpdate(id, [this, id](CommandState& s) { s.check(m_look == id); });
    }
    on(Cmd::ShowMainWindow, [this] { showAndActivate(); });
    on(Cmd::Customize, [this] { OnCustomize(); });
    on(Cmd::ManageModifiedFiles, [] {});

    for (int id = Cmd::HelpFirst; id <= Cmd::HelpLast; ++id) {
        if (id != Cmd::HelpCheckUpdates)
            on(id, [this, id] { OnHelpCommand(id); });
    }
    // The interactive update check belongs to the application object.

    for (int id = Cmd::SearchFocus; id <= Cmd::SearchTags; ++id)
        on(id, [this, id] { OnSearchCommand(id); });
    for (int id = Cmd::SearchAny; id <= Cmd::SearchTags; ++id)
        onUpdate(id, [this, id](CommandState& s) { s.check(m_searchField == id - Cmd::SearchAny); });
    onUpdate(Cmd::StatusPane, [](CommandState&) {});
    on(Cmd::AppExit, [this] { close(); });
}

void CMainFrame::OnHelpCommand(int id)
{
    switch (id) {
    case Cmd::HelpUserGuide:
        OpenPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + kUserGuide);
        break;
    case Cmd::HelpForum:
        OpenAddress(ServerAddress(kForumPage));
        break;
    case Cmd::HelpSupport:
        OpenAddress(ServerAddress(kSupportPage));
        break;
    case Cmd::HelpReportProblem:
        OpenAddress(ServerAddress(kProblemReportPage));
        break;
    case Cmd::HelpAbout: {
        CAboutDlg about(0, this);
        about.exec();
        break;
    }
    default:
        break;
    }
}

bool CMainFrame::activeIsLibrary() const
{
    CChildFrame* child = activeChild();
    return child && child->documentTemplate() && child->documentTemplate()->kind == DocumentTemplate::Library;
}

void CMainFrame::OnSearchCommand(int id)
{
    if (!activeIsLibrary())
        return;
    switch (id) {
    case Cmd::SearchFocus:
        if (m_searchBox) {
            m_searchBox->setFocus(Qt::ShortcutFocusReason);
            m_searchBox->selectAll();
        }
        break;
    case Cmd::SearchBox:
    case Cmd::SearchMenu:
        // The library view runs the search itself (it is first in the chain).
        break;
    default:
        m_searchField = id - Cmd::SearchAny;
        ResetSearchBox();
        break;
    }
}

QString CMainFrame::searchPrompt(int field)
{
    switch (field) {
    case SearchTitle:
        return tr("查找标题...");
    case SearchAuthor:
        return tr("查找作者...");
    case SearchSubject:
        return tr("查找主题...");
    case SearchTags:
        return tr("查找标签...");
    default:
        return tr("查找...");
    }
}

QString CMainFrame::GetSearchText() const
{
    if (!m_searchBox)
        return QString();
    const QString text = m_searchBox->text();
    return text == searchPrompt(m_searchField) ? QString() : text;
}

void CMainFrame::ResetSearchBox()
{
    if (m_searchBox)
        m_searchBox->setText(searchPrompt(m_searchField));
}

int CMainFrame::GetPageEditNumber() const
{
    const QLineEdit* box = pageBox();
    if (!box)
        return 0;
    // A number beyond the int range is clamped, so that it shows the last page, not the first.
    return TextToInt(box->text());
}

void CMainFrame::AddWorkspaceButtons()
{
    if (m_workspacePanel)
        return;
    const RibbonLayout::Panel& spec = RibbonLayout::WorkspacePanel();
    RibbonPanel* panel = m_ribbon->addPanel(libraryCategory(), RibbonLayout::text(spec.name), spec.justified);
    for (const auto& e : spec.elements) {
        const QString caption = RibbonLayout::text(e.caption);
        if (m_router.action(e.id)->text().isEmpty())
            m_router.action(e.id)->setText(RibbonPanel::shownText(caption));
        panel->addLargeButton(e.id, caption, ProgramIcons::forCommand(e.id));
    }
    panel->show();
    m_workspacePanel = panel;
    m_ribbon->recalcLayout();
    m_router.requestUpdate();
}

void CMainFrame::RemoveWorkspaceButtons()
{
    if (!m_workspacePanel)
        return;
    m_ribbon->removePanel(m_workspacePanel);
    m_workspacePanel = nullptr;
}

void CMainFrame::OnApplicationLook(int look)
{
    if (look < Cmd::LookBlue || look > Cmd::LookAqua)
        look = Cmd::LookSilver;
    m_look = look;
    m_ribbon->setLook(look);
    CRegistry::WriteProfileValue(kSettings, QStringLiteral("ApplicationLook"), look);
    update();
    m_router.requestUpdate();
}

CChildFrame* CMainFrame::activeChild() const
{
    if (!m_mdi)
        return nullptr;
    // The current window, also while the frame is not the active window (a dialog or another
    // program in front): the area's active window is none then, and the ribbon would grey out.
    return qobject_cast<CChildFrame*>(m_mdi->currentSubWindow());
}

namespace {

// Closing the active last tab: the area would activate the tab it had active before (often the
// first one); the user expects the tab on its left, which gets the activation once the close is
// done.
class LastTabClose : public QObject
{
public:
    LastTabClose(QMdiArea* area, QMdiSubWindow* child) : QObject(child), m_area(area) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close || watched != parent() || !m_area)
            return false;
        auto* child = static_cast<QMdiSubWindow*>(watched);
        const QList<QMdiSubWindow*> tabs = m_area->subWindowList(QMdiArea::CreationOrder);
        if (tabs.size() < 2 || tabs.last() != child || m_area->currentSubWindow() != child)
            return false;
        QPointer<QMdiSubWindow> left = tabs.at(tabs.size() - 2);
        QPointer<QMdiSubWindow> closing = child;
        QPointer<QMdiArea> area = m_area;
        QMetaObject::invokeMethod(
            area,
            [area, left, closing] {
                // A close the window refused leaves everything as it is.
                if (area && left && left->isVisible() && (!closing || !closing->isVisible()))
                    area->setActiveSubWindow(left);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QPointer<QMdiArea> m_area;
};

} // namespace

void CMainFrame::addChild(CChildFrame* child)
{
    m_mdi->addSubWindow(child);
    child->installEventFilter(new LastTabClose(m_mdi, child));
    connect(child, &QObject::destroyed, this, [this] {
        refreshCaption();
        m_router.requestUpdate();
    });
    connect(child, &QWidget::windowTitleChanged, this, [this] { refreshCaption(); });
    connect(child, &CChildFrame::commandTargetsChanged, &m_router, &CommandRouter::requestUpdate);
}

void CMainFrame::refreshCaption()
{
    CChildFrame* child = activeChild();
    const QString document = child ? child->windowTitle() : QString();
    setWindowTitle(document.isEmpty() ? kTitle : kTitle + QStringLiteral(" - ") + document);
}

void CMainFrame::onUpdated()
{
    const CommandState state = m_router.query(Cmd::StatusPane);
    if (state.textSet && m_statusPane->text() != state.text)
        m_statusPane->setText(state.text);
}

void CMainFrame::buildTrayIcon()
{
    m_trayMenu = new QMenu(this);
    for (const auto& entry : RibbonLayout::TrayMenu()) {
        if (entry.id == 0)
            m_trayMenu->addSeparator();
        else
            m_trayMenu->addAction(
                commandEntry(m_router, m_trayMenu, entry.id, RibbonLayout::text(entry.caption)));
    }
    connect(m_trayMenu, &QMenu::aboutToShow, this, [this] { m_router.updateNow(); });
    updateTrayIcon();
}

void CMainFrame::updateTrayIcon()
{
    const bool wanted = CRegistry::GetProfileInt(kOptions, QStringLiteral("ShowIconInSystemTray"), 0) == 1;
    if (!wanted || !QSystemTrayIcon::isSystemTrayAvailable()) {
        if (m_tray)
            m_tray->hide();
        return;
    }
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(ProgramIcons::application(), this);
        m_tray->setToolTip(kTitle);
        m_tray->setContextMenu(m_trayMenu);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                showAndActivate();
        });
    }
    m_tray->show();
}

bool CMainFrame::isTrayIconShown() const
{
    return m_tray && m_tray->isVisible();
}

void CMainFrame::ShowTrayBalloon(const QString& title, const QString& text)
{
    if (QThread::currentThread() != thread()) {
        QPointer<CMainFrame> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, title, text] {
                if (self)
                    self->showBalloonNow(title, text);
            },
            Qt::QueuedConnection);
        return;
    }
    showBalloonNow(title, text);
}

void CMainFrame::showBalloonNow(const QString& title, const QString& text)
{
    if (CRegistry::GetProfileInt(kOptions, QStringLiteral("ShowIconInSystemTray"), 0) != 1)
        return;
    const QString shortTitle = title.left(63);
    const QString shortText = text.left(255);
    if (isTrayIconShown()) {
        m_tray->showMessage(shortTitle, shortText, ProgramIcons::application(), 10000);
        Q_EMIT trayBalloonShown(shortTitle, shortText);
        return;
    }
    // No tray on this desktop: its notification service, when there is one.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << kTitle << uint(0) << QStringLiteral("pellam-document") << shortTitle << shortText
           << QStringList() << QVariantMap() << int(10000);
    if (bus.send(notify))
        Q_EMIT trayBalloonShown(shortTitle, shortText);
}

void CMainFrame::showAndActivate()
{
    if (isMinimized())
        showNormal();
    else
        show();
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    const bool toTray = CRegistry::GetProfileInt(kOptions, QStringLiteral("MinimizeToSystemTray"), 0) == 1 &&
                        CRegistry::GetProfileInt(kOptions, QStringLiteral("ShowIconInSystemTray"), 0) == 1;
    // Hidden only where a tray icon can bring it back.
    if (toTray && isTrayIconShown())
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    Q_EMIT closeRequested();
    // The children are not closed one by one: the libraries open now stay recorded as open, so
    // the assistant hands them back at the next start. They go with the frame.
    if (m_tray)
        m_tray->hide();
    QMainWindow::closeEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // The program's own trees and list drag their files out to other programs, never to open them.
    if (event->mimeData()->hasUrls() && !IsOwnDrag(event->mimeData()))
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    if (IsOwnDrag(event->mimeData()))
        return event->ignore();
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    Q_EMIT filesDropped(paths);
}
