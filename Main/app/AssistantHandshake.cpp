/*
 * Links the main program's open libraries with the assistant over the session bus. The constructor
 * turns every open and close of the OpenLibraryRegistry into notifyLibraryState with state 1 or 0.
 * OnCreate starts the AssistantLink, routes its signals to OnAssistantHwnd and OnOpenLibraries,
 * and greets the assistant. It also watches for the assistant's name to register, so that a late
 * or restarted assistant is greeted again. Until OnCreate has a working link, every state report
 * gives false and is dropped.
 */
#include "app/AssistantHandshake.h"

#include "app/LibraryWindows.h"
#include "app/OpenLibraryRegistry.h"
#include "frame/ChildFrame.h"
#include "frame/MainFrame.h"

#include "Platform/bus/AssistantLink.h"
#include "Platform/bus/BusNames.h"
#include "browser/document/LibraryDoc.h"
#include "browser/window/LibraryView.h"
#include "store/files/PathCompare.h"
#include "store/host/StoreHost.h"
#include "store/schema/LibraryFileCheck.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>

AssistantHandshake::AssistantHandshake(LibraryWindows& windows, QObject* parent)
    : QObject(parent), m_windows(windows)
{
    OpenLibraryRegistry& registry = windows.registry();
    connect(&registry, &OpenLibraryRegistry::opened, this,
            [this](const QString& path, int mode) { notifyLibraryState(path, mode, 1); });
    connect(&registry, &OpenLibraryRegistry::closed, this,
            [this](const QString& path, int mode) { notifyLibraryState(path, mode, 0); });
}

AssistantHandshake::~AssistantHandshake() = default;

void AllowCopyDataMessages(CMainFrame* frame)
{
    Q_UNUSED(frame);
}

void AssistantHandshake::OnCreate(CMainFrame* frame)
{
    AllowCopyDataMessages(frame);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus, or when the link does not start, m_link stays null and no watcher is
    // made, so later reports silently give false.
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
    // The first greeting goes out only after the watcher exists.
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
    for (const OpenLibraryRegistry::Entry& entry : m_windows.registry().shown())
        notifyLibraryState(entry.path, entry.mode, 1);
    return 1;
}

int AssistantHandshake::OnOpenLibraries(const QStringList& paths)
{
    QStringList opened;
    QStringList forgotten;
    QStringList troubles;
    QStringList seen;
    // The list is cut to kMaxOpenLibraries before anything else. Empty paths and exact repeats are
    // then skipped, so ["a", "a", ""] leads to a single attempt on "a".
    for (const QString& path : paths.mid(0, TarnwickBus::kMaxOpenLibraries)) {
        if (path.isEmpty() || seen.contains(path))
            continue;
        seen << path;
        const LibraryTrouble trouble = CheckLibraryTrouble(path);
        if (trouble != LibraryTrouble::None)
            troubles << LibraryOpening::TroubleText(trouble, path);
        // A newer-format library is still opened, because it opens read-only, yet its trouble text
        // is still listed in the message. Any other trouble skips the file, and only some troubles
        // make the assistant forget it.
        if (trouble != LibraryTrouble::None && trouble != LibraryTrouble::NewerFormat) {
            if (LibraryOpening::DropsFromReopenList(trouble))
                forgotten << path;
            continue;
        }
        // Starts out as Library, so a failed open that leaves the kind unset is not forgotten and
        // is listed again next time.
        auto found = LibraryOpening::FileKind::Library;
        if (m_windows.openLibrary(path, LibraryWindows::Opening::FromAssistant, &found))
            opened << path;
        else if (found != LibraryOpening::FileKind::Library)
            forgotten << path; // never created or written here
    }
    // The assistant forgets them, so that they are not listed again.
    for (const QString& path : forgotten)
        notifyLibraryState(path, 0, 0);
    if (!troubles.isEmpty())
        m_windows.storeHost().message(
            tr("上次打开的以下文件库未能照常打开：\n%1").arg(troubles.join(QLatin1Char('\n'))),
            CMainFrame::kTitle, IStoreHost::Warning);
    Q_EMIT librariesForgotten(forgotten);
    Q_EMIT librariesOpened(opened);
    return 1;
}

int AssistantHandshake::OnLibraryChanged(const QString& path)
{
    CMainFrame* frame = m_windows.frame();
    CChildFrame* child = frame ? frame->activeChild() : nullptr;
    if (!child)
        return 0;
    CLibraryView* view = m_windows.activeLibraryView();
    // The active view is reloaded only when its document's path matches, yet the answer is 1
    // whenever an active child exists.
    if (view && view->Document() && SamePath(view->Document()->Path(), path))
        view->RefreshLibraryView();
    return 1;
}

bool AssistantHandshake::notifyLibraryState(const QString& path, int mode, int state)
{
    // False when OnCreate made no link, and otherwise the link's own result.
    return m_link && m_link->notifyLibraryState(path, mode, state);
}
