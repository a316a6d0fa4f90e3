/*
 * Registers the program's automation object on the session bus and supplies its actions with hooks
 * into the library windows. The windows are reached through the windows() callback on each call,
 * so each hook does nothing, or returns null or empty, while no LibraryWindows exists. The server
 * is a child of owner, which therefore owns the actions and the bus object.
 */
#include "app/AutomationWiring.h"

#include "app/LibraryWindows.h"
#include "app/OpenLibraryRegistry.h"
#include "frame/ChildFrame.h"
#include "frame/MainFrame.h"

#include "browser/document/LibraryDoc.h"
#include "browser/window/LibraryView.h"

#include "automation/AutomationActions.h"
#include "automation/TarnwickAutomation.h"

#include "store/schema/GlobalSettings.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <memory>

namespace {

// Keeps the actions alive as long as the object that serves them.
class AutomationServer : public QObject
{
public:
    AutomationServer(AutomationActions::Hooks hooks, IStoreHost& host, QObject* parent)
        : QObject(parent), actions(std::move(hooks), host), object(actions, this)
    {}
    // Declared before object, which is built from it, so the actions exist first and are destroyed
    // last.
    AutomationActions actions;
    TarnwickAutomation object;
};

} // namespace

void InstallAutomationServer(QObject& owner, IStoreHost& host, GlobalSettings& settings,
                             std::function<LibraryWindows*()> windows, std::function<bool()> automationStart)
{
    auto frame = [windows]() -> CMainFrame* {
        LibraryWindows* libraryWindows = windows();
        return libraryWindows ? libraryWindows->frame() : nullptr;
    };
    AutomationActions::Hooks hooks;
    // Captures settings by reference, so settings must outlive the server.
    hooks.defaultLibraryPath = [&settings] {
        QString path;
        settings.GetDefaultLibrary(path);
        return path;
    };
    hooks.openLibrary = [windows](const QString& path) {
        if (LibraryWindows* libraryWindows = windows())
            libraryWindows->openLibrary(path);
    };
    hooks.findOpenLibrary = [windows](const QString& path) -> RepositoryInfo* {
        LibraryWindows* libraryWindows = windows();
        CLibraryView* view = libraryWindows ? libraryWindows->registry().find(path) : nullptr;
        return view ? &view->Document()->Repository() : nullptr;
    };
    hooks.showMainWindow = [frame] {
        if (CMainFrame* mainFrame = frame())
            mainFrame->showAndActivate();
    };
    hooks.resetSearchBox = [frame] {
        if (CMainFrame* mainFrame = frame())
            mainFrame->ResetSearchBox();
    };
    hooks.activeLibrary = [frame] {
        CMainFrame* mainFrame = frame();
        CChildFrame* child = mainFrame ? mainFrame->activeChild() : nullptr;
        auto* doc = child ? qobject_cast<CLibraryDoc*>(child->document()) : nullptr;
        auto* view = child ? qobject_cast<CLibraryView*>(child->view()) : nullptr;
        // The active child must hold both a library document and a library view; otherwise the
        // empty ConversionTarget is returned.
        if (!doc || !view)
            return ConversionTarget();
        return ConversionTarget{doc->Context(), &doc->Repository()};
    };
    hooks.dialogParent = [frame]() -> QWidget* { return frame(); };

    auto* server = new AutomationServer(std::move(hooks), host, &owner);
    server->object.registerOn(QDBusConnection::sessionBus());
    // When the last client leaves, a program that was started for automation quits, unless its
    // main frame exists and is visible.
    QObject::connect(&server->object, &TarnwickAutomation::lastClientGone, &owner, [frame, automationStart] {
        CMainFrame* mainFrame = frame();
        if (automationStart() && (!mainFrame || !mainFrame->isVisible()))
            QCoreApplication::quit();
    });
}
