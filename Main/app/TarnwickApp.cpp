#include "app/TarnwickApp.h"

#include "app/ActivationFile.h"
#include "app/AppBus.h"
#include "app/AssistantHandshake.h"
#include "app/AutomationWiring.h"
#include "app/ContentSearchCommand.h"
#include "app/FontConfiguration.h"
#include "app/LibraryWindows.h"
#include "app/OpenLibraryRegistry.h"
#include "app/OptionsCommands.h"
#include "app/PdfWindows.h"
#include "app/QtTranslations.h"
#include "app/ShellUtilities.h"
#include "app/SingleInstance.h"
#include "command/CommandRouter.h"
#include "frame/ChildFrame.h"
#include "frame/DocumentTemplates.h"
#include "frame/MainFrame.h"
#include "options/Registry.h"
#include "updatecheck/UpdateCheck.h"

#include "Platform/shell/DesktopShell.h"
#include "browser/window/LibraryView.h"
#include "store/dbfiles/ProtectedFiles.h"
#include "store/host/StoreHost.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <clocale>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <utility>

extern char** environ;

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kAssistantProgram = QStringLiteral("PellamDocumentAssistant");

// How long a start waits for the assistant's list before it opens the start library instead.
constexpr int kStartLibraryDelayMs = 3000;
// How long a start that shows the window waits for its first painting to start the assistant
// and the update check.
constexpr int kFirstPaintingAtTheLatestMs = 1000;

// posix_spawn lends this process's memory to the child until the program runs. The fork of a
// detached QProcess copies the page tables of this large process instead, and every page the
// user-interface thread writes afterwards takes a copy-on-write fault: about 10 ms at start.
bool spawnDetached(const QString& program, const QString& folder)
{
    const QByteArray file = QFile::encodeName(program);
    const QByteArray directory = QFile::encodeName(folder);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.constData());
    char* argv[] = {const_cast<char*>(file.constData()), nullptr};
    pid_t pid = 0;
    const int error = posix_spawn(&pid, file.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return false;
    // The child's end is collected on a thread of its own, so that none is left a zombie. The one
    // detached thread of the program: it waits for the assistant, which mostly outlives this
    // process, and Qt aborts when a QThread goes while its thread runs; QProcess, which reaps its
    // own children, is what posix_spawn avoids here.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return true;
}

void setChineseLocale()
{
    // The C run time's locale; the first name that this system knows.
    for (const char* name : {"zh_CN.UTF-8", "zh_CN.utf8", "zh_CN", "C.UTF-8"}) {
        if (std::setlocale(LC_ALL, name))
            break;
    }
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

} // namespace

CTarnwickApp::CTarnwickApp(IDocumentPropertyAccess& properties, QObject* parent)
    : QObject(parent), m_properties(properties)
{}

CTarnwickApp::~CTarnwickApp()
{
    // The frame and its library windows first: they use the parts below while they go.
    m_ownedFrame.reset();
    m_pdfWindows.reset();
    m_libraryWindows.reset();
    m_templates.reset();
    m_openLibraries.reset();
    m_router.reset();
}

bool CTarnwickApp::StartAssistant(const QString& programFolder)
{
    const QString program = programFolder + QLatin1Char('/') + kAssistantProgram;
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return false;
    return spawnDetached(info.absoluteFilePath(), programFolder);
}

void CTarnwickApp::startAssistant()
{
    if (std::exchange(m_assistantStarted, true))
        return;
    m_assistantStarter = JoinableThread(QStringLiteral("AssistantStart"),
                                        [folder = programFolder()] { StartAssistant(folder); });
}

QString CTarnwickApp::programFolder() const
{
    return m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
}

CTarnwickApp::CommandLine CTarnwickApp::ParseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    for (int i = 1; i < arguments.size(); ++i) {
        QString arg = arguments.at(i);
        if (!arg.startsWith(QLatin1Char('/')) && !arg.startsWith(QLatin1Char('-')))
            continue; // file names are not opened
        arg.remove(0, 1);
        const QString name = arg.toLower();
        if (name == QLatin1String("embedding") || name == QLatin1String("automation"))
            line.embedding = true;
        else if (name == QLatin1String("register") || name == QLatin1String("regserver"))
            line.registerServer = true;
        else if (name == QLatin1String("unregister") || name == QLatin1String("unregserver"))
            line.unregisterServer = true;
    }
    return line;
}

int CTarnwickApp::ProcessCommandLine(const QStringList& arguments)
{
    const CommandLine line = ParseCommandLine(arguments);
    if (line.embedding)
        return AutomationStart;
    if (line.unregisterServer) {
        ActivationFile::remove();
        return EndProgram;
    }
    // Every other start refreshes the registration.
    ActivationFile::write(QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath());
    return line.registerServer ? EndProgram : NormalStart;
}

bool CTarnwickApp::InitInstance(const QStringList& arguments)
{
    // The first text the frame measures waits for the font database, so it is filled from here
    // on while the rest of the start-up runs (the database is thread-safe), on top of the font
    // configuration that main() began to read. The session bus is connected meanwhile too, while
    // the settings and the commands are made.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_fontLoader = JoinableThread(QStringLiteral("FontDatabase"), [] {
            FontConfiguration::waitLoaded();
            QFontDatabase::families();
        });
        m_busConnector = JoinableThread(QStringLiteral("SessionBus"), [] { QDBusConnection::sessionBus(); });
    }

    // The program's users read Chinese; dates, numbers and sorting follow it.
    setChineseLocale();
    InstallQtTranslations(QCoreApplication::instance());
    QCoreApplication::setOrganizationName(CRegistry::kOrganisation);
    QCoreApplication::setApplicationName(CRegistry::kApplication);

    // The assistant is started at every start; a second one ends by itself. Nobody waits for it,
    // not even for its process to be made: the handshake watches the bus and greets it once it is
    // there. A start that shows the window starts it once the window has been painted, as the
    // assistant's own start takes the processor that the window's start needs.
    const CommandLine line = ParseCommandLine(arguments);
    if (line.embedding || line.registerServer || line.unregisterServer)
        startAssistant();

    m_look = CRegistry::GetProfileInt(QStringLiteral("Settings"), QStringLiteral("ApplicationLook"),
                                      Cmd::LookDefault);

    // The program goes on without the global settings database; only the default library is lost.
    m_globalSettings.Open(StandardDataFolder() + kGlobalSettingsFileName, m_storeHost);

    // The commands and the library windows exist before any window that shows them.
    m_router = std::make_unique<CommandRouter>();
    m_templates = std::make_unique<DocumentTemplates>();
    m_openLibraries = std::make_unique<OpenLibraryRegistry>();
    m_libraryWindows =
        std::make_unique<LibraryWindows>(*m_router, *m_openLibraries, m_templates->library(),
                                         m_templates->pdf(), m_storeHost, m_properties, m_globalSettings);
    m_pdfWindows = std::make_unique<PdfWindows>(m_templates->pdf(), *m_libraryWindows);
    // The information dialogs after an import open over their library's window, if it is still open.
    AppStoreHost::InformationHooks information;
    information.window = [this](LibraryContext* context) -> QWidget* {
        return m_libraryWindows->viewOfContext(context);
    };
    information.ended = [this](LibraryContext* context) {
        if (CLibraryView* view = m_libraryWindows->viewOfContext(context))
            view->RefreshLibraryView();
    };
    information.fileChanged = [this](int fileId) { m_libraryWindows->broadcastRefreshFile(fileId); };
    m_storeHost.setInformationHooks(std::move(information));
    installLibraryCommands(*m_router, *m_libraryWindows);
    installAppCommands();

    // The automation object is there before the bus name that leads callers to it.
    InstallAutomationServer(
        *this, m_storeHost, m_globalSettings, [this] { return m_libraryWindows.get(); },
        [this] { return m_automationStart; });

    // A later start gives way to the running first instance, which comes to the front.
    m_instance = std::make_unique<SingleInstance>(QDBusConnection::sessionBus());
    if (!m_instance->claim()) {
        m_secondInstance = true;
        startAssistant();
        m_instance->handOver(arguments.join(QLatin1Char(' ')));
        return false;
    }

    // Registration runs end here, before a main window exists that would greet the assistant.
    if (!line.embedding && (line.registerServer || line.unregisterServer)) {
        EnsureOptionDefaults();
        ProcessCommandLine(arguments);
        return false;
    }

    // Hidden until the command line says otherwise: an automation start shows no window.
    // The frame's first text needs the font configuration. Fontconfig would read it a second time
    // for a thread that asks while it is still being read, so this one waits for the reading.
    FontConfiguration::waitLoaded();
    m_ownedFrame = std::make_unique<CMainFrame>(*m_router);
    m_frame = m_ownedFrame.get();
    m_libraryWindows->setFrame(m_frame);
    m_started = true;
    connect(m_instance.get(), &SingleInstance::activationRequested, m_frame, &CMainFrame::showAndActivate);
    connect(m_frame, &CMainFrame::recentFileChosen, this, [this](const QString& path) {
        if (m_libraryWindows->recentFileIsThere(path))
            OpenDocumentFile(path);
    });
    connect(m_frame, &CMainFrame::filesDropped, this, [this](const QStringList& paths) {
        for (const QString& path : paths)
            OpenDocumentFile(path);
    });
    // Library windows that close with the frame stay recorded as open for the next start.
    connect(m_frame, &CMainFrame::closeRequested, m_openLibraries.get(),
            [this] { m_openLibraries->setProgramEnding(true); });

    // No library opens by itself: the assistant, once greeted, lists those left open last time.
    m_handshake = new AssistantHandshake(*m_libraryWindows, m_frame);
    m_handshake->OnCreate(m_frame);
    m_libraryWindows->setAssistantLink([handshake = QPointer<AssistantHandshake>(m_handshake)] {
        return handshake ? handshake->link() : nullptr;
    });
    scheduleStartLibrary();
    UpdateService* updates = InstallOptionsAndUpdates(*this, userInteraction(), *m_frame, *m_router);
    setUpdateCheckStarter([updates](bool interactive) { updates->check(interactive); });
    InstallContentSearch(*m_router, *m_frame, *m_libraryWindows, m_storeHost);

    EnsureOptionDefaults();
    const int result = ProcessCommandLine(arguments);
    m_automationStart = result == AutomationStart;
    if (result == NormalStart) {
        connect(m_frame, &CMainFrame::firstPainted, this, &CTarnwickApp::afterFirstPainting);
        // Also for a window that is never painted.
        QTimer::singleShot(kFirstPaintingAtTheLatestMs, this, &CTarnwickApp::afterFirstPainting);
        m_frame->show();
        m_frame->activateWindow();
    } else {
        ScheduleUpdateCheck();
    }
    return true;
}

void CTarnwickApp::afterFirstPainting()
{
    if (std::exchange(m_firstPaintingHandled, true))
        return;
    startAssistant();
    // The check loads the network libraries, which the first painting does not wait for.
    ScheduleUpdateCheck();
}

void CTarnwickApp::installAppCommands()
{
    // The interactive update check, once the update check is there.
    m_router->appCommands()
        .on(Cmd::HelpCheckUpdates,
            [this] {
                if (m_updateCheck)
                    m_updateCheck(true);
            })
        .onUpdate(Cmd::HelpCheckUpdates, [this](CommandState& s) { s.enable(bool(m_updateCheck)); });
}

void CTarnwickApp::scheduleStartLibrary()
{
    // Decided once per start: by the assistant's first list, or by the time-out without one.
    auto decided = std::make_shared<bool>(false);
    auto decide = [this, decided] {
        if (std::exchange(*decided, true))
            return;
        if (m_openLibraries->count() == 0)
            m_libraryWindows->openStartLibrary();
    };
    connect(m_handshake, &AssistantHandshake::librariesOpened, m_handshake, decide, Qt::SingleShotConnection);
    QTimer::singleShot(kStartLibraryDelayMs, m_handshake, decide);
}

int CTarnwickApp::ExitInstance()
{
    if (m_secondInstance || !m_started)
        return 0;
    if (m_frame)
        m_look = m_frame->applicationLook();
    CRegistry::WriteProfileValue(QStringLiteral("Settings"), QStringLiteral("ApplicationLook"), m_look);
    return 0;
}

void CTarnwickApp::ScheduleUpdateCheck()
{
    ScheduleUpdateCheck(QDateTime::currentSecsSinceEpoch());
}

void CTarnwickApp::ScheduleUpdateCheck(qint64 nowSeconds)
{
    int every = CRegistry::GetProfileInt(kOptions, QStringLiteral("CheckForUpdates"), 0);
    if (every != -1 && every != 1)
        every = 0;
    if (every == -1 || !m_updateCheck)
        return;
    // 64 bits: seconds since 1970 outgrow 32 bits in 2038.
    bool ok = false;
    qint64 next =
        CRegistry::GetProfileValue(kOptions, QStringLiteral("NextCheckForUpdates"), 0).toLongLong(&ok);
    if (!ok)
        next = 0;
    if (nowSeconds < next)
        return;
    m_updateCheck(false);
    CRegistry::WriteProfileValue(kOptions, QStringLiteral("NextCheckForUpdates"),
                                 nowSeconds + (every == 0 ? 86400 : 604800));
}

void CTarnwickApp::EnsureOptionDefaults()
{
    struct Default
    {
        const char* key;
        int value;
    };
    static const Default defaults[] = {{"UFTitle", 1}, {"UFAuthor", 1},     {"UFSubject", 0},
                                       {"UFTags", 1},  {"UFCategories", 0}, {"UFCollections", 0}};
    for (const Default& d : defaults) {
        const QString key = QLatin1String(d.key);
        CRegistry::WriteProfileValue(kOptions, key, CRegistry::GetProfileInt(kOptions, key, d.value));
    }
}

QObject* CTarnwickApp::OpenDocumentFile(const QString& path)
{
    if (IsPdfPath(path)) {
        // An open window of the same file comes to the front instead of a second one.
        return m_libraryWindows ? m_libraryWindows->openLibraryFile(path, QString()) : nullptr;
    }
    OpenPath(path);
    return nullptr;
}
