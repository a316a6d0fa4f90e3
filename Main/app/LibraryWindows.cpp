// The library windows inside the application: the library template, the browser's host, the
// application's four library commands and the assistant's handshake with the main frame.

#include "AssistantHandshake.h"
#include "ChildFrame.h"
#include "CommandIds.h"
#include "CommandRouter.h"
#include "DocumentTemplates.h"
#include "LibraryOpening.h"
#include "MainFrame.h"
#include "OpenLibraryTable.h"
#include "Prompt.h"
#include "RibbonBar.h"
#include "TarnwickApp.h"

#include "BrowserHost.h"
#include "GlobalSettings.h"
#include "LibraryDoc.h"
#include "LibraryView.h"
#include "TransferCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTimer>

#include <memory>

namespace {

QString trText(const char* text)
{
    return QCoreApplication::translate("LibraryWindows", text);
}

// Set while the main frame closes: its library windows close with it but stay open for the
// assistant, which reopens them at the next start.
bool g_frameClosing = false;

class FrameCloseWatch : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            g_frameClosing = true;
        return QObject::eventFilter(watched, event);
    }
};

// How long a start waits for the assistant's list before it opens the start library instead.
constexpr int kStartLibraryDelayMs = 3000;

class AppBrowserHost : public IBrowserHost
{
public:
    QString searchText() override
    {
        CMainFrame* frame = CMainFrame::instance();
        return frame ? frame->GetSearchText() : QString();
    }
    int searchField() override
    {
        CMainFrame* frame = CMainFrame::instance();
        return frame ? frame->searchField() : 0;
    }
    void notifyLibraryState(const QString& path, int mode, int state) override
    {
        if (AssistantHandshake* handshake = AssistantHandshake::instance())
            handshake->notifyLibraryState(path, mode, state);
    }
    bool setOpenLibraryView(const QString& path, CLibraryView* view) override
    {
        return SetOpenLibraryView(path, view) == 1;
    }
    void openFileWithViewer(const QString& path, const QString& libraryPath) override
    {
        OpenFileWithViewer(path, libraryPath);
    }
    CLibraryView* activeLibraryView() override
    {
        CMainFrame* frame = CMainFrame::instance();
        CChildFrame* child = frame ? frame->activeChild() : nullptr;
        return child ? qobject_cast<CLibraryView*>(child->view()) : nullptr;
    }
    void showLibraryCategory() override
    {
        if (CMainFrame* frame = CMainFrame::instance(); frame && frame->ribbon())
            frame->ribbon()->setActiveCategory(frame->libraryCategory());
    }
    void addWorkspaceButtons() override
    {
        if (CMainFrame* frame = CMainFrame::instance())
            frame->AddWorkspaceButtons();
    }
};

void InstallLibraryTemplate()
{
    DocumentTemplate& library = DocumentTemplates::library();
    library.createDocument = [](const QString& path) -> std::unique_ptr<QObject> {
        return std::make_unique<CLibraryDoc>(path);
    };
    library.createView = [](QObject* document, CChildFrame* frame) -> QWidget* {
        auto* doc = qobject_cast<CLibraryDoc*>(document);
        if (!doc)
            return nullptr;
        auto* view = new CLibraryView(doc, frame->dockHost());
        if (!view->Create()) {
            delete view;
            return nullptr;
        }
        view->InitialUpdate();
        frame->setDocumentTitle(doc->Title());
        return view;
    };
    library.closing = [](CChildFrame* frame) {
        auto* doc = qobject_cast<CLibraryDoc*>(frame->document());
        if (!doc)
            return;
        auto* view = qobject_cast<CLibraryView*>(frame->view());
        if (view && !g_frameClosing)
            view->NotifyAssistantLibraryState(0);
        UnregisterOpenLibrary(doc->Path());
    };
}

QString ProposedFolder()
{
    QString folder;
    try {
        GetDefaultLibraryFolder(folder);
    } catch (...) {
        folder.clear();
    }
    return folder;
}

void RememberFolder(const QString& path)
{
    try {
        SetDefaultLibraryFolder(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    } catch (...) {
    }
}

void OnNewLibrary()
{
    const QString path =
        LibraryOpening::choose(LibraryOpening::Choice::SaveLibrary, trText("新文件库"), ProposedFolder());
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path)) {
        // A library open in this program is in use: it is never replaced under its window.
        if (IsLibraryRegistered(path)) {
            Prompt::message(trText("这个库已经存在并且是开放的,请关闭库并重试"), CMainFrame::kTitle,
                            Prompt::Warning);
            return;
        }
        if (Prompt::ask(QStringLiteral("This library already exists, are you sure?"),
                        QStringLiteral("Warning"), Prompt::OkCancel, Prompt::Warning) != Prompt::Ok)
            return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Prompt::message(trText("无法创建数据库文件"), CMainFrame::kTitle, Prompt::Error);
        return;
    }
    file.close();
    OpenLibrary(path);
    RememberFolder(path);
}

void OnOpenLibrary()
{
    const QString path =
        LibraryOpening::choose(LibraryOpening::Choice::OpenLibrary, trText("打开文件库"), ProposedFolder());
    if (path.isEmpty())
        return;
    if (OpenLibrary(path))
        RememberFolder(path);
}

// Opens the start library when this start brought no library back.
void ScheduleStartLibrary(AssistantHandshake* handshake)
{
    // Decided once per start: by the assistant's first list, or by the time-out without one.
    auto decided = std::make_shared<bool>(false);
    auto decide = [decided] {
        if (std::exchange(*decided, true))
            return;
        if (OpenLibraryCount() == 0)
            OpenStartLibrary();
    };
    QObject::connect(handshake, &AssistantHandshake::librariesOpened, handshake, decide,
                     Qt::SingleShotConnection);
    QTimer::singleShot(kStartLibraryDelayMs, handshake, decide);
}

} // namespace

PELLAM_COMMAND_HANDLERS(libraryWindows)
{
    static AppBrowserHost host;
    SetBrowserHost(&host);
    InstallLibraryTemplate();

    router.appCommands().on(Cmd::NewLibrary, [] { OnNewLibrary(); }).on(Cmd::OpenLibrary, [] {
        OnOpenLibrary();
    });
    // Import and export of libraries, files and folders, and the watched folders.
    InstallTransferCommands(router.appCommands(), [](const QString& path) { return OpenLibrary(path); });

    CMainFrame::addCreationHook([](CMainFrame* frame) {
        g_frameClosing = false;
        frame->installEventFilter(new FrameCloseWatch(frame));
        auto* handshake = new AssistantHandshake(frame);
        handshake->OnCreate(frame);
        if (CTarnwickApp::instance())
            ScheduleStartLibrary(handshake);
    });
}
