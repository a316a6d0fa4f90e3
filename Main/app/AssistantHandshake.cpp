#include "AssistantHandshake.h"

#include "ChildFrame.h"
#include "LibraryOpening.h"
#include "MainFrame.h"

#include "AssistantLink.h"
#include "BusNames.h"
#include "LibraryDoc.h"
#include "LibraryView.h"
#include "store/files/PathCompare.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
AssistantHandshake* g_handshake = nullptr;
}

AssistantHandshake::AssistantHandshake(QObject* parent) : QObject(parent)
{
    g_handshake = this;
}

AssistantHandshake::~AssistantHandshake()
{
    if (g_handshake == this)
        g_handshake = nullptr;
}

AssistantHandshake* AssistantHandshake::instance()
{
    return g_handshake;
}

void AllowCopyDataMessages(CMainFrame* frame)
{
    Q_UNUSED(frame);
}

void AssistantHandshake::OnCreate(CMainFrame* frame)
{
    AllowCopyDataMessages(frame);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    m_link = std::make_unique<AssistantLink>(bus);
    if (!m_link->start()) {
        m_link.reset();
        return;
    }
    connect(m_link.get(), &AssistantLink::assistantFound, this, &AssistantHandshake::OnAssistantHwnd);
    connect(m_link.get(), &AssistantLink::openLibrariesReceived, this, &AssistantHandshake::OnOpenLibraries);
    m_link->setLibraryChangedHandler([this](const QString& path) { return OnLibraryChanged(path); });
    // An assistant that starts (or starts again) after the greeting is greeted once more, so the
    // libraries opened in this run are still recorded.
    m_watcher = new QDBusServiceWatcher(TarnwickBus::kAssistantService, bus,
                                        QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        if (m_link)
            m_link->greet();
    });
    m_link->greet();
}

int AssistantHandshake::OnAssistantInit()
{
    return 0;
}

int AssistantHandshake::OnAssistantHwnd(const QString& assistantAddress)
{
    Q_UNUSED(assistantAddress);
    // The link asks for the open libraries itself; the libraries open now are reported again so
    // that a restarted assistant knows them.
    CMainFrame* frame = CMainFrame::instance();
    if (!frame)
        return 1;
    for (QMdiSubWindow* window : frame->mdiArea()->subWindowList()) {
        auto* child = qobject_cast<CChildFrame*>(window);
        if (auto* view = child ? qobject_cast<CLibraryView*>(child->view()) : nullptr)
            view->NotifyAssistantLibraryState(1);
    }
    return 1;
}

int AssistantHandshake::OnOpenLibraries(const QStringList& paths)
{
    QStringList opened;
    for (const QString& path : paths.mid(0, TarnwickBus::kMaxOpenLibraries)) {
        if (path.isEmpty())
            continue;
        const LibraryOpening::FileKind kind = LibraryOpening::CheckLibraryFile(path);
        if (kind != LibraryOpening::FileKind::Library) {
            // Never created or written here: the assistant forgets it.
            notifyLibraryState(path, 0, 0);
            continue;
        }
        if (OpenLibrary(path, true))
            opened << path;
    }
    m_openedFromList = m_openedFromList || !opened.isEmpty();
    Q_EMIT librariesOpened(opened);
    return 1;
}

int AssistantHandshake::OnLibraryChanged(const QString& path)
{
    CMainFrame* frame = CMainFrame::instance();
    CChildFrame* child = frame ? frame->activeChild() : nullptr;
    if (!child)
        return 0;
    auto* doc = qobject_cast<CLibraryDoc*>(child->document());
    auto* view = qobject_cast<CLibraryView*>(child->view());
    if (doc && view && SamePath(doc->Path(), path))
        view->RefreshLibraryView();
    return 1;
}

bool AssistantHandshake::notifyLibraryState(const QString& path, int mode, int state)
{
    return m_link && m_link->notifyLibraryState(path, mode, state);
}
