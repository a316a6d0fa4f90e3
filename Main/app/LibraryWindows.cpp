/*
 * Keeps the program's library and PDF windows. It supplies the library template's document, view
 * and closing hooks, and opens libraries and PDFs into the main frame's MDI area. It also answers
 * the library views' requests for dialogs, search text, ribbon buttons and assistant broadcasts.
 * Opening a library reserves its path in the OpenLibraryRegistry before the window is made; the
 * path is released if the window fails or later closes. Views report back through libraryShown and
 * libraryFailed, and the registry's shown entries drive the write-target checks, context lookups
 * and workspace buttons. It also binds the new and open library commands.
 */
#include "app/LibraryWindows.h"

#include <QCoreApplication>

#include "Platform/bus/AssistantLink.h"
#include "app/OpenLibraryRegistry.h"
#include "app/ShellUtilities.h"
#include "command/CommandIds.h"
#include "command/CommandRouter.h"
#include "frame/ChildFrame.h"
#include "frame/DocumentTemplates.h"
#include "frame/MainFrame.h"
#include "frame/RecentFileList.h"
#include "frame/RibbonBar.h"
#include "store/host/StoreHost.h"

#include "Platform/shell/DesktopShell.h"
#include "app/TransferCommands.h"
#include "browser/document/LibraryDoc.h"
#include "browser/window/LibraryView.h"
#include "store/dbfiles/ProtectedFiles.h"
#include "store/host/StoreError.h"
#include "store/schema/GlobalSettings.h"
#include "store/schema/LibraryFileCheck.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RowFileRefusal.h"

#include "Platform/bus/BusNames.h"
#include "Platform/bus/BusPeer.h"

#include <QDBusConnection>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

namespace {

QString trText(const char* text)
{
    return QCoreApplication::translate("LibraryWindows", text);
}

} // namespace

// Only the library template is wired to this object; the PDF template gets no hooks here.
LibraryWindows::LibraryWindows(CommandRouter& router, OpenLibraryRegistry& registry,
                               DocumentTemplate& libraryTemplate, DocumentTemplate& pdfTemplate,
                               IStoreHost& host, IDocumentPropertyAccess& properties,
                               GlobalSettings& settings)
    : m_router(router), m_registry(registry), m_library(libraryTemplate), m_pdf(pdfTemplate), m_host(host),
      m_properties(properties), m_settings(settings)
{
    // Each library window gets its own CLibraryDoc, which reads through the shared host and
    // property access.
    m_library.createDocument = [this](const QString& path) -> std::unique_ptr<QObject> {
        return std::make_unique<CLibraryDoc>(path, m_host, m_properties);
    };
    m_library.createView = [this](QObject* document, CChildFrame* frame) -> QWidget* {
        auto* doc = qobject_cast<CLibraryDoc*>(document);
        // Any document other than a library document gives no view, and openDocument then drops
        // the window.
        if (!doc)
            return nullptr;
        auto* view = new CLibraryView(doc, *this, frame->dockHost());
        // A view whose Create fails is deleted here, and the caller then deletes the frame.
        if (!view->Create()) {
            delete view;
            return nullptr;
        }
        view->InitialUpdate();
        // The title is set before openDocument checks for an empty title, so library windows keep
        // the document's title instead of the file name.
        frame->setDocumentTitle(doc->Title());
        return view;
    };
    // Frees the registry slot reserved in openLibrary, so the same path can be opened again.
    m_library.closing = [this](CChildFrame* frame) {
        if (auto* doc = qobject_cast<CLibraryDoc*>(frame->document()))
            m_registry.release(doc->Path());
    };
}

// Uses the test chooser when it is set, otherwise the host's dialogs owned by the main frame.
QString LibraryWindows::choose(LibraryOpening::Choice choice, const QString& title, const QString& folder)
{
    return LibraryOpening::choose(m_chooser, m_host, choice, title, folder, m_frame);
}

DocumentTemplates::ChildOpener LibraryWindows::childOpener()
{
    // Each opened child is added to the main frame. Without a frame, the child is not added
    // anywhere.
    return [this](CChildFrame* child) {
        if (m_frame)
            m_frame->addChild(child);
    };
}

// The hooks capture this, so they are cleared to keep the static library template from calling
// into a destroyed object.
LibraryWindows::~LibraryWindows()
{
    m_library.createDocument = {};
    m_library.createView = {};
    m_library.closing = {};
}

bool LibraryWindows::openLibrary(const QString& path, Opening how, LibraryOpening::FileKind* found)
{
    using LibraryOpening::FileKind;
    if (path.isEmpty())
        return false;
    // A path the registry already finds counts as opened, and no second window is made.
    if (m_registry.find(path))
        return true;
    // Only an interactive opening shows the message; any other opening fails silently.
    auto refuse = [&](const QString& text) {
        if (how == Opening::Interactive)
            m_host.message(text, CMainFrame::kTitle, IUserInteraction::Error);
        return false;
    };
    // Only absolute paths are accepted; a relative one such as "libs/a.twk" is refused before the
    // file is checked.
    if (!path.startsWith(QLatin1Char('/')))
        return refuse(trText("文件路径错误"));
    const FileKind kind = LibraryOpening::CheckLibraryFile(path);
    // found receives the kind even when the opening then fails, so the caller can tell a missing
    // file from a refused one.
    if (found)
        *found = kind;
    switch (kind) {
    case FileKind::Missing:
        return refuse(LibraryOpening::TroubleText(LibraryTrouble::Missing, path));
    case FileKind::NotLibrary:
        return refuse(LibraryOpening::TroubleText(LibraryTrouble::NotLibrary, path));
    case FileKind::Empty:
        // An empty file becomes a new library only when the user asks for it.
        if (how == Opening::FromAssistant)
            return false;
        break;
    case FileKind::Library:
        break;
    }
    // A failed reservation returns false without a message.
    if (!m_registry.reserve(path))
        return false;
    if (!DocumentTemplates::openDocument(m_library, path, childOpener())) {
        // The window did not open: its slot is free again.
        m_registry.release(path);
        return false;
    }
    // Said once, when the user opens it; the libraries reopened at the start are told together.
    if (how == Opening::Interactive && IsNewerWriteFormat(path))
        m_host.message(LibraryOpening::TroubleText(LibraryTrouble::NewerFormat, path), CMainFrame::kTitle,
                       IUserInteraction::Information);
    return true;
}

void LibraryWindows::openStartLibrary()
{
    const QString path = LibraryOpening::StartLibraryPath(m_host);
    // A missing start library is created as an empty file. NewOnly makes the open fail instead of
    // truncating a file that appeared in the meantime, and then nothing opens.
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return;
    }
    // Quiet, so a failure at the start shows no message.
    if (!openLibrary(path, Opening::Quiet))
        return;
    // The default library the user chose stays while its file is there.
    QString recorded;
    // The recorded default is kept only when GetDefaultLibrary returns 1, the path is not empty
    // and that file exists. Otherwise the start library becomes the default.
    if (m_settings.GetDefaultLibrary(recorded) == 1 && !recorded.isEmpty() && QFileInfo::exists(recorded))
        return;
    m_settings.SetDefaultLibrary(path);
}

QObject* LibraryWindows::openLibraryFile(const QString& path, const QString& libraryPath)
{
    // Files other than PDFs go to the desktop's handler, and when none opens them, their folder is
    // shown.
    if (!IsPdfPath(path)) {
        if (!OpenPath(path))
            ShowInFolder(path);
        return nullptr;
    }
    // An open PDF window of the same file is activated instead of opening another.
    if (m_frame) {
        for (QMdiSubWindow* window : m_frame->mdiArea()->subWindowList()) {
            auto* child = qobject_cast<CChildFrame*>(window);
            // A match needs the PDF template and the exact Path string set below.
            if (child && child->documentTemplate() == &m_pdf && child->document() &&
                child->document()->property("Path").toString() == path) {
                m_frame->mdiArea()->setActiveSubWindow(child);
                // The library the PDF came from is updated to the latest caller's.
                child->document()->setProperty("LibraryPath", libraryPath);
                RecentFileList::add(path);
                return child->document();
            }
        }
    }
    CChildFrame* child = DocumentTemplates::openDocument(m_pdf, path, childOpener());
    // Without a document there is no window to return, so the caller gets null.
    if (!child || !child->document())
        return nullptr;
    child->document()->setProperty("Path", path);
    child->document()->setProperty("LibraryPath", libraryPath);
    // Every PDF the program shows, from a library or from outside, is offered again under "最近文档".
    RecentFileList::add(path);
    return child->document();
}

bool LibraryWindows::recentFileIsThere(const QString& path)
{
    // A missing recent file is removed from the list before the user is told, so the list no
    // longer offers it.
    if (QFileInfo::exists(path))
        return true;
    RecentFileList::remove(path);
    m_host.message(trText("找不到文件：%1\n已将它从最近文档中移除。").arg(path), CMainFrame::kTitle,
                   IUserInteraction::Error);
    return false;
}

CLibraryView* LibraryWindows::activeLibraryView() const
{
    CChildFrame* child = m_frame ? m_frame->activeChild() : nullptr;
    // Null when the active child is not a library window, e.g. a PDF window.
    return child ? qobject_cast<CLibraryView*>(child->view()) : nullptr;
}

QString LibraryWindows::writeTargetRefusal(const QString& path) const
{
    // Files the store protects are refused first. Then each shown library's rows are checked, and
    // the first refusal found is returned.
    if (const QString refusal = ProtectedFileRefusal(path); !refusal.isEmpty())
        return refusal;
    for (const OpenLibraryRegistry::Entry& entry : m_registry.shown()) {
        LibraryContext* context =
            entry.view && entry.view->Document() ? entry.view->Document()->Context() : nullptr;
        // Entries without a view, document, context or database are skipped, e.g. a library
        // reported through libraryFailed, which stores a null view.
        if (context && context->database) {
            if (const QString refusal = RowFileRefusal(*context->database, path); !refusal.isEmpty())
                return refusal;
        }
    }
    return QString();
}

CLibraryView* LibraryWindows::viewOfContext(const LibraryContext* context) const
{
    for (const OpenLibraryRegistry::Entry& entry : m_registry.shown()) {
        // Contexts are compared by pointer, so only the very context object of a shown library
        // matches.
        if (entry.view && entry.view->Document() && entry.view->Document()->Context() == context)
            return entry.view;
    }
    return nullptr;
}

QString LibraryWindows::searchText()
{
    return m_frame ? m_frame->GetSearchText() : QString();
}

int LibraryWindows::searchField()
{
    // 0 when there is no main frame.
    return m_frame ? m_frame->searchField() : 0;
}

void LibraryWindows::libraryShown(const QString& libraryPath, int mode, CLibraryView* view)
{
    // Stores the view and mode under the library's path in the registry.
    m_registry.setView(libraryPath, view, mode);
}

void LibraryWindows::libraryFailed(const QString& libraryPath, int mode)
{
    // Kept until the opening frees the slot, which reports the library closed with this mode.
    m_registry.setView(libraryPath, nullptr, mode);
}

void LibraryWindows::openFileWithViewer(const QString& path, const QString& libraryPath)
{
    openLibraryFile(path, libraryPath);
}

QStringList LibraryWindows::chooseFilesToAdd(QWidget* owner)
{
    // Any file type may be chosen, and no start folder is proposed.
    return m_host.openFileNames(owner, QString(),
                                QCoreApplication::translate("LibraryWindows", "所有文件 (*)"));
}

QString LibraryWindows::askText(QWidget* owner, const QString& caption, const QString& label,
                                const QString& initial)
{
    return m_host.askText(owner, caption, label, initial);
}

void LibraryWindows::showLibraryCategory()
{
    // Needs both the frame and its ribbon; otherwise nothing changes.
    if (m_frame && m_frame->ribbon())
        m_frame->ribbon()->setActiveCategory(m_frame->libraryCategory());
}

void LibraryWindows::addWorkspaceButtons()
{
    if (m_frame)
        m_frame->AddWorkspaceButtons();
}

void LibraryWindows::removeWorkspaceButtons(const QString& libraryPath)
{
    // Another repository library still needs them.
    for (const OpenLibraryRegistry::Entry& entry : m_registry.shown()) {
        // The buttons stay while another shown library is in Repository mode; the library being
        // closed does not count.
        if (entry.mode == LibraryMode::Repository && entry.path != libraryPath)
            return;
    }
    if (m_frame)
        m_frame->RemoveWorkspaceButtons();
}

void LibraryWindows::broadcastRefreshFile(int idFile)
{
    // The link comes from a getter that may be unset or may return null, and then nothing is
    // broadcast.
    if (AssistantLink* link = m_assistantLink ? m_assistantLink() : nullptr)
        link->broadcastRefreshFile(idFile);
}

void LibraryWindows::broadcastAssistantStop()
{
    if (AssistantLink* link = m_assistantLink ? m_assistantLink() : nullptr)
        link->broadcastStop();
}

void LibraryWindows::broadcastAssistantStart()
{
    if (AssistantLink* link = m_assistantLink ? m_assistantLink() : nullptr)
        link->broadcastStart();
}

namespace {

QString ProposedFolder(GlobalSettings& settings)
{
    QString folder;
    // A failing settings store gives an empty folder, so the dialog opens without a proposed
    // folder.
    try {
        settings.GetDefaultLibraryFolder(folder);
    } catch (const StoreError&) {
        folder.clear();
    }
    return folder;
}

void RememberFolder(GlobalSettings& settings, const QString& path)
{
    try {
        // Stores the chosen file's folder with a trailing slash, e.g. "/data/libs/a.twk" gives
        // "/data/libs/". A failure to store it is ignored.
        settings.SetDefaultLibraryFolder(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    } catch (const StoreError&) {
    }
}

void OnNewLibrary(LibraryWindows& windows)
{
    const QString path = windows.choose(LibraryOpening::Choice::SaveLibrary, trText("新文件库"),
                                        ProposedFolder(windows.settings()));
    if (path.isEmpty())
        return;
    // A library open in this program is in use: it is never replaced under its window, whatever
    // the spelling; nor is any database the process holds, or the program's own settings.
    if (windows.registry().contains(path)) {
        windows.storeHost().message(trText("这个库已经存在并且是开放的,请关闭库并重试"), CMainFrame::kTitle,
                                    IUserInteraction::Warning);
        return;
    }
    const QString refusal = windows.writeTargetRefusal(path);
    if (!refusal.isEmpty()) {
        windows.storeHost().message(refusal, CMainFrame::kTitle, IUserInteraction::Warning);
        return;
    }
    // An existing file is replaced only after the user answers OK.
    if (QFileInfo::exists(path) &&
        windows.storeHost().ask(QStringLiteral("This library already exists, are you sure?"),
                                QStringLiteral("Warning"), IUserInteraction::OkCancel,
                                IUserInteraction::Warning) != IUserInteraction::Ok)
        return;
    // When creation fails the old file stays as it was, nothing opens and the folder is not
    // remembered.
    if (!LibraryOpening::CreateEmptyLibraryFile(path)) {
        windows.storeHost().message(trText("无法创建数据库文件"), CMainFrame::kTitle,
                                    IUserInteraction::Error);
        return;
    }
    // The folder is remembered whether or not this opening succeeds.
    windows.openLibrary(path);
    RememberFolder(windows.settings(), path);
}

void OnOpenLibrary(LibraryWindows& windows)
{
    const QString path = windows.choose(LibraryOpening::Choice::OpenLibrary, trText("打开文件库"),
                                        ProposedFolder(windows.settings()));
    if (path.isEmpty())
        return;
    // The folder is remembered only when the library opened.
    if (windows.openLibrary(path))
        RememberFolder(windows.settings(), path);
}

} // namespace

void installLibraryCommands(CommandRouter& router, LibraryWindows& windows)
{
    // These commands are bound among the application's commands rather than the frame's.
    router.appCommands()
        .on(Cmd::NewLibrary, [&windows] { OnNewLibrary(windows); })
        .on(Cmd::OpenLibrary, [&windows] { OnOpenLibrary(windows); });
    // Import and export of libraries, files and folders, and the watched folders.
    InstallTransferCommands(router.appCommands(), windows);
}
