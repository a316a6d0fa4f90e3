#include "TarnwickApp.h"

#include "ActivationFile.h"
#include "AppBus.h"
#include "ChildFrame.h"
#include "DocumentTemplates.h"
#include "MainFrame.h"
#include "OptionsCommands.h"
#include "RecentFileList.h"
#include "Registry.h"
#include "ShellUtilities.h"
#include "SingleInstance.h"

#include "DesktopShell.h"
#include "GlobalSettings.h"
#include "StoreHost.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QThread>

#include <clocale>

namespace {

CTarnwickApp* g_app = nullptr;

const QString kOptions = QStringLiteral("Options");
const QString kAssistantProgram = QStringLiteral("PellamDocumentAssistant");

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

CTarnwickApp::CTarnwickApp(QObject* parent) : QObject(parent)
{
    g_app = this;
}

CTarnwickApp::~CTarnwickApp()
{
    m_ownedFrame.reset();
    if (g_app == this)
        g_app = nullptr;
    SetStoreHost(nullptr);
}

CTarnwickApp* CTarnwickApp::instance()
{
    return g_app;
}

bool CTarnwickApp::StartAssistant(const QString& programFolder, int waitMs)
{
    const QString program = programFolder + QLatin1Char('/') + kAssistantProgram;
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return false;
    if (!QProcess::startDetached(info.absoluteFilePath(), {}, programFolder))
        return false;
    // Give it the moment it needs to be on the bus before the main window greets it.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || waitMs <= 0)
        return true;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < waitMs) {
        if (bus.interface()->isServiceRegistered(AppBus::kAssistantService))
            break;
        QThread::msleep(50);
    }
    return true;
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
    // 1. Locale.
    setChineseLocale();
    QCoreApplication::setOrganizationName(CRegistry::kOrganisation);
    QCoreApplication::setApplicationName(CRegistry::kApplication);
    SetStoreHost(&m_storeHost);

    // 2. The assistant, started at every start; a second one ends by itself.
    StartAssistant(programFolder(), 1000);

    // 4. A later start gives way to the running first instance, which comes to the front.
    m_instance = std::make_unique<SingleInstance>(QDBusConnection::sessionBus());
    if (!m_instance->claim()) {
        m_secondInstance = true;
        m_instance->handOver(arguments.join(QLatin1Char(' ')));
        return false;
    }

    // 5, 10. The profile, the recent-file list and the look.
    m_look = CRegistry::GetProfileInt(QStringLiteral("Settings"), QStringLiteral("ApplicationLook"), 32833);

    // 11. The global settings database; the program goes on without it.
    OpenGlobalSettings(StandardDataFolder() + QStringLiteral("DefaultLibrary.twk"));

    // 13. The two templates, library first.
    DocumentTemplates::library();
    DocumentTemplates::pdf();

    // Registration runs end here, before a main window exists that would greet the assistant.
    const CommandLine line = ParseCommandLine(arguments);
    if (!line.embedding && (line.registerServer || line.unregisterServer)) {
        EnsureOptionDefaults();
        ProcessCommandLine(arguments);
        return false;
    }

    // 14. The main frame, hidden until the command line says otherwise.
    m_ownedFrame = std::make_unique<CMainFrame>();
    m_frame = m_ownedFrame.get();
    m_started = true;
    connect(m_instance.get(), &SingleInstance::activationRequested, m_frame, &CMainFrame::showAndActivate);
    InstallOptionsAndUpdates(*this, *m_frame);

    // 15, 16.
    EnsureOptionDefaults();
    const int result = ProcessCommandLine(arguments);
    m_automationStart = result == AutomationStart;
    if (result == NormalStart) {
        m_frame->show();
        m_frame->activateWindow();
    }

    // 17.
    ScheduleUpdateCheck();
    return true;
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
        CChildFrame* child = DocumentTemplates::openDocument(DocumentTemplates::pdf(), path);
        if (!child)
            return nullptr;
        RecentFileList::add(path);
        return child->document();
    }
    OpenPath(path);
    return nullptr;
}
