#pragma once

#include "app/AppStoreHost.h"
#include "command/CommandIds.h"
#include "store/schema/GlobalSettings.h"
#include "ui/QtUserInteraction.h"

#include "Platform/threads/JoinableThread.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class AssistantHandshake;
class CMainFrame;
class CommandRouter;
class DocumentTemplates;
class IDocumentPropertyAccess;
class LibraryWindows;
class OpenLibraryRegistry;
class PdfWindows;
class SingleInstance;

// The application object: the start-up in its order, the command line, the update-check
// scheduling and the shutdown. One exists while the program runs.
class CTarnwickApp : public QObject
{
    Q_OBJECT

public:
    // What the command line asks for.
    enum CommandLineResult
    {
        AutomationStart = 1,
        EndProgram = 0,
        NormalStart = -2
    };
    struct CommandLine
    {
        bool embedding = false; // -Embedding or -Automation
        bool registerServer = false;
        bool unregisterServer = false;
    };

    // properties: how the program reads and writes the properties inside document files; not owned.
    explicit CTarnwickApp(IDocumentPropertyAccess& properties, QObject* parent = nullptr);
    ~CTarnwickApp() override;

    // The start-up; false ends the process before the event loop runs.
    bool InitInstance(const QStringList& arguments);
    int ExitInstance();

    static CommandLine ParseCommandLine(const QStringList& arguments);
    // Registers or removes the automation service; 1 automation start, 0 end, -2 normal start.
    int ProcessCommandLine(const QStringList& arguments);

    // Starts the silent update check when it is due and moves the next time on.
    void ScheduleUpdateCheck();
    void ScheduleUpdateCheck(qint64 nowSeconds);
    // Writes the six incomplete-properties options back with their defaults.
    static void EnsureOptionDefaults();

    // Starts the assistant program from this program's folder (never by a search of PATH); true
    // when it started. Never waits: the handshake greets the assistant once it is on the bus.
    static bool StartAssistant(const QString& programFolder);
    // Whether this start has asked for the assistant yet (it comes up on a thread of its own).
    bool assistantStartAsked() const { return m_assistantStarted; }

    // The framework's opening of a file (recent-file list, dropped files): a PDF file opens in
    // the PDF window, anything else in its own program.
    QObject* OpenDocumentFile(const QString& path);

    // The update check (built later) installs how to start it: true interactive, false silent.
    using UpdateCheckStarter = std::function<void(bool interactive)>;
    void setUpdateCheckStarter(UpdateCheckStarter starter) { m_updateCheck = std::move(starter); }
    const UpdateCheckStarter& updateCheckStarter() const { return m_updateCheck; }

    // The folder the assistant is started from: this program's own (tests point it elsewhere).
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }
    QString programFolder() const;

    CMainFrame* mainFrame() const { return m_frame; }
    // The one way the program asks the user.
    IUserInteraction& userInteraction() { return m_user; }
    // The program's parts, made by InitInstance (null before it ran).
    CommandRouter* router() const { return m_router.get(); }
    OpenLibraryRegistry* openLibraries() const { return m_openLibraries.get(); }
    LibraryWindows* libraryWindows() const { return m_libraryWindows.get(); }
    AssistantHandshake* handshake() const { return m_handshake; }
    bool isAutomationStart() const { return m_automationStart; }
    int applicationLook() const { return m_look; }

private:
    void installAppCommands();
    void scheduleStartLibrary();
    // Once per start.
    void startAssistant();
    // What a start that shows the window does once the window is on the screen; once per start.
    void afterFirstPainting();

    // The one user interaction, host and global settings of the program; every part below is
    // handed them.
    QtUserInteraction m_user;
    AppStoreHost m_storeHost{m_user};
    GlobalSettings m_globalSettings;
    IDocumentPropertyAccess& m_properties;
    std::unique_ptr<CommandRouter> m_router;
    // Before the windows that hold on to the templates, so that it goes after them.
    std::unique_ptr<DocumentTemplates> m_templates;
    std::unique_ptr<OpenLibraryRegistry> m_openLibraries;
    std::unique_ptr<LibraryWindows> m_libraryWindows;
    std::unique_ptr<PdfWindows> m_pdfWindows;
    AssistantHandshake* m_handshake = nullptr;
    std::unique_ptr<SingleInstance> m_instance;
    CMainFrame* m_frame = nullptr;
    std::unique_ptr<CMainFrame> m_ownedFrame;
    UpdateCheckStarter m_updateCheck;
    QString m_programFolder;
    int m_look = Cmd::LookDefault;
    bool m_started = false;
    bool m_secondInstance = false;
    bool m_automationStart = false;
    // Start-up work that needs no window runs beside the building of the frame; each thread ends
    // before the application object goes.
    JoinableThread m_assistantStarter;
    bool m_assistantStarted = false;
    bool m_firstPaintingHandled = false;
    JoinableThread m_fontLoader;
    JoinableThread m_busConnector;
};
