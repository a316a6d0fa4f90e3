#pragma once

#include "app/LibraryOpening.h"
#include "browser/document/BrowserHost.h"
#include "frame/DocumentTemplates.h"

#include <QPointer>
#include <QString>

#include <functional>

class AssistantLink;
class CChildFrame;
class CMainFrame;
class CommandRouter;
class GlobalSettings;
class IDocumentPropertyAccess;
class IStoreHost;
class OpenLibraryRegistry;
struct LibraryContext;

// The library windows inside the application: it makes their documents and views through the
// library template, opens libraries and library files, and is the host of every library view.
class LibraryWindows : public IBrowserHost
{
public:
    // host and properties go to every library the windows open; settings keep the default library
    // and the folder for new libraries. None is owned.
    LibraryWindows(CommandRouter& router, OpenLibraryRegistry& registry, DocumentTemplate& libraryTemplate,
                   DocumentTemplate& pdfTemplate, IStoreHost& host, IDocumentPropertyAccess& properties,
                   GlobalSettings& settings);
    ~LibraryWindows() override;

    IStoreHost& storeHost() const { return m_host; }
    IDocumentPropertyAccess& documentProperties() const { return m_properties; }
    GlobalSettings& settings() const { return m_settings; }

    // The main frame, once it exists: its search box, its ribbon and its child windows.
    void setFrame(CMainFrame* frame) { m_frame = frame; }
    // The bus link to the assistant, asked at each broadcast (null without one).
    void setAssistantLink(std::function<AssistantLink*()> link) { m_assistantLink = std::move(link); }
    CMainFrame* frame() const { return m_frame; }
    OpenLibraryRegistry& registry() const { return m_registry; }

    // How a library is asked for: by the user (a refusal is shown), quietly, or from the
    // assistant's list (quietly, and only a file that already is a library).
    enum class Opening
    {
        Interactive,
        Quiet,
        FromAssistant
    };
    // Opens the library in a new child window unless it is open already or the table is full. The
    // path is checked first: a missing file or one that is not a library opens nothing. True when a
    // window for it exists afterwards; found tells what the check saw.
    bool openLibrary(const QString& path, Opening how = Opening::Interactive,
                     LibraryOpening::FileKind* found = nullptr);
    // Opens the start library (created when missing) and records it as the default library.
    void openStartLibrary();
    // Opens a library's file for the user: a PDF in the program's PDF window (returned, with the
    // library path kept on it), any other file in its own program (null is returned).
    QObject* openLibraryFile(const QString& path, const QString& libraryPath);
    // Whether the file of a "最近文档" entry is still there; a gone one is named in a message and
    // taken off the list.
    bool recentFileIsThere(const QString& path);
    // How the library commands ask for a file or folder: the dialogs, owned by the frame, unless
    // a chooser is set (tests set one).
    void setChooser(LibraryOpening::Chooser chooser) { m_chooser = std::move(chooser); }
    QString choose(LibraryOpening::Choice choice, const QString& title, const QString& folder);
    // The library window that is active in the main frame, or null.
    CLibraryView* activeLibraryView() const;
    // Why no write of the program may replace or remove path (WriteTargetRefusal): an open
    // database, the program's own, or a file of a row of any open library; empty when it may.
    QString writeTargetRefusal(const QString& path) const;
    // The window whose library has this context, or null once it closed.
    CLibraryView* viewOfContext(const LibraryContext* context) const;

    CommandRouter& commandRouter() override { return m_router; }
    GlobalSettings* globalSettings() override { return &m_settings; }
    QString searchText() override;
    int searchField() override;
    void libraryShown(const QString& libraryPath, int mode, CLibraryView* view) override;
    void libraryFailed(const QString& libraryPath, int mode) override;
    void openFileWithViewer(const QString& path, const QString& libraryPath) override;
    void showLibraryCategory() override;
    QStringList chooseFilesToAdd(QWidget* owner) override;
    QString askText(QWidget* owner, const QString& caption, const QString& label,
                    const QString& initial) override;
    void addWorkspaceButtons() override;
    void removeWorkspaceButtons(const QString& libraryPath) override;
    void broadcastRefreshFile(int idFile) override;
    void broadcastAssistantStop() override;
    void broadcastAssistantStart() override;
    // The missing-file dialogs and the file chooser are shown as they are.
    void setUpMissingFileQuestions(MissingFileResolver&) override {}

private:
    // Puts a new child into the main frame's MDI area, once there is a frame.
    DocumentTemplates::ChildOpener childOpener();

    CommandRouter& m_router;
    OpenLibraryRegistry& m_registry;
    DocumentTemplate& m_library;
    DocumentTemplate& m_pdf;
    IStoreHost& m_host;
    IDocumentPropertyAccess& m_properties;
    GlobalSettings& m_settings;
    QPointer<CMainFrame> m_frame;
    LibraryOpening::Chooser m_chooser;
    std::function<AssistantLink*()> m_assistantLink;
};

// The application's library commands: new, open, import from and export to an archive.
void installLibraryCommands(CommandRouter& router, LibraryWindows& windows);
