#include "AutomationWiring.h"

#include "ChildFrame.h"
#include "LibraryOpening.h"
#include "MainFrame.h"
#include "OpenLibraryTable.h"

#include "LibraryDoc.h"
#include "LibraryView.h"

#include "AutomationActions.h"
#include "TarnwickAutomation.h"

#include "GlobalSettings.h"
#include "StoreHost.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <memory>

namespace {

// Keeps the actions alive as long as the object that serves them.
class AutomationServer : public QObject
{
public:
    AutomationServer(CAutomationActions::Hooks hooks, QObject* parent)
        : QObject(parent), actions(std::move(hooks), StoreHost()), object(actions, this)
    {}
    CAutomationActions actions;
    CTarnwickAutomation object;
};

} // namespace

void InstallAutomationServer(QObject& owner, std::function<CMainFrame*()> frame,
                             std::function<bool()> automationStart)
{
    CAutomationActions::Hooks hooks;
    hooks.defaultLibraryPath = [] {
        QString path;
        GetDefaultLibrary(path);
        return path;
    };
    hooks.openLibrary = [](const QString& path) { OpenLibrary(path, false); };
    hooks.findOpenLibrary = [](const QString& path) -> RepositoryInfo* {
        CLibraryView* view = FindOpenLibrary(path);
        return view ? &view->Repository() : nullptr;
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
        if (!doc || !view)
            return ConversionTarget();
        return ConversionTarget{doc->Context(), &view->Repository()};
    };
    hooks.dialogParent = [frame]() -> QWidget* { return frame(); };

    auto* server = new AutomationServer(std::move(hooks), &owner);
    server->object.registerOn(QDBusConnection::sessionBus());
    QObject::connect(&server->object, &CTarnwickAutomation::lastClientGone, &owner, [frame, automationStart] {
        CMainFrame* mainFrame = frame();
        if (automationStart() && (!mainFrame || !mainFrame->isVisible()))
            QCoreApplication::quit();
    });
}
