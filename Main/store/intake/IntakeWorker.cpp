#include "store/intake/IntakeWorker.h"

#include "store/host/StoreHost.h"
#include "store/intake/FileIntake.h"
#include "store/intake/IntakeHostRelay.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/CppSQLite3Query.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Runs on the window's thread only.
int g_running = 0;

struct IdleCall
{
    bool bound = false; // to a context, which may be gone by now
    QPointer<QObject> context;
    std::function<void()> then;
};

std::vector<IdleCall>& idleCalls()
{
    static std::vector<IdleCall> calls;
    return calls;
}

void callWhenIdle()
{
    if (g_running > 0)
        return;
    std::vector<IdleCall> calls;
    calls.swap(idleCalls());
    for (IdleCall& call : calls) {
        QObject* context = call.bound ? call.context.data() : QCoreApplication::instance();
        if (context)
            QTimer::singleShot(0, context, std::move(call.then));
    }
}

// A quit asked for while the run goes would end the event loops with the run's caller still on
// the stack: it is held and asked again once the run is over. A progress window holds it first and
// cancels the run.
class QuitHold : public QObject
{
public:
    QuitHold() { QCoreApplication::instance()->installEventFilter(this); }
    ~QuitHold() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        if (m_held)
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
    }
    QuitHold(const QuitHold&) = delete;
    QuitHold& operator=(const QuitHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
            m_held = true;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_held = false;
};

bool walJournal(CLibraryDatabase& database)
{
    try {
        const CppSQLite3Query query = database.db().Query(QStringLiteral("PRAGMA journal_mode;"));
        return !query.Eof() && query.ColumnText(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

QString databaseFile(const CLibraryDatabase& database)
{
    const char* file = sqlite3_db_filename(database.db().handle(), "main");
    return file ? QString::fromUtf8(file) : QString();
}

} // namespace

bool IntakeWorker::canRun(const LibraryContext& context)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return false;
    if (!context.database || !context.host || !context.database->isOpen())
        return false;
    sqlite3* handle = context.database->db().handle();
    // A statement of the caller's still reading keeps its snapshot, and with it the library as it
    // was before the run, for every later read on the window's connection.
    for (sqlite3_stmt* statement = sqlite3_next_stmt(handle, nullptr); statement;
         statement = sqlite3_next_stmt(handle, statement)) {
        if (sqlite3_stmt_busy(statement))
            return false;
    }
    return !databaseFile(*context.database).isEmpty() && sqlite3_db_readonly(handle, "main") == 0 &&
           sqlite3_get_autocommit(handle) != 0 && walJournal(*context.database);
}

bool IntakeWorker::running()
{
    return g_running > 0;
}

void IntakeWorker::whenIdle(QObject* context, std::function<void()> then)
{
    if (g_running == 0) {
        then();
        return;
    }
    idleCalls().push_back({context != nullptr, context, std::move(then)});
}

std::optional<IntakeResult> IntakeWorker::importSources(const QStringList& sources,
                                                        const AddFileOptions* options, RepositoryInfo& info,
                                                        const IntakeRun& run)
{
    if (!info.context)
        return std::nullopt;
    RepositoryInfo workerInfo = info;
    return IntakeWorker::run(*info.context, [&](LibraryContext& context) {
        workerInfo.context = &context;
        FileIntake intake(context, options, run);
        return intake.importSources(sources, workerInfo);
    });
}

std::optional<IntakeResult> IntakeWorker::addInPlace(const QStringList& paths, const AddFileOptions* options,
                                                     LibraryContext& context, const IntakeRun& run)
{
    return IntakeWorker::run(context, [&](LibraryContext& workerContext) {
        FileIntake intake(workerContext, options, run);
        return intake.addInPlace(paths);
    });
}

std::optional<IntakeResult> IntakeWorker::run(LibraryContext& window,
                                              const std::function<IntakeResult(LibraryContext& context)>& job)
{
    if (!canRun(window))
        return std::nullopt;
    const QString file = databaseFile(*window.database);

    // Everything the worker reads of the window's records is copied here, before it starts.
    IntakeHostRelay relay(*window.host, window);
    QStringList specialFolders = window.specialFolders ? *window.specialFolders : QStringList();
    LibraryContext context = window;
    context.database = nullptr;
    context.selectBuilder = nullptr;
    context.specialFolders = &specialFolders;
    context.host = &relay;

    bool opened = false;
    IntakeResult result;
    std::exception_ptr error;
    auto hold = std::make_unique<QuitHold>();
    std::thread worker([&] {
        CLibraryDatabase database;
        if (database.OpenWriter(file)) {
            opened = true;
            context.database = &database;
            try {
                result = job(context);
            } catch (...) {
                error = std::current_exception(); // handed to the caller as the run on its thread would
            }
            try {
                database.Close();
            } catch (const CppSQLite3Exception&) {
            }
            context.database = nullptr;
        }
        relay.workerEnded();
    });
    ++g_running;
    // The user reaches only what the run shows: its progress window, which is modal, or nothing
    // until the run is over, as when the run went on this thread.
    while (!relay.ended()) {
        const QEventLoop::ProcessEventsFlags input =
            relay.showsProgress() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
        QCoreApplication::processEvents(input | QEventLoop::WaitForMoreEvents);
    }
    worker.join();
    --g_running;
    hold.reset();
    relay.finish();
    callWhenIdle();
    if (!opened)
        return std::nullopt;
    if (window.specialFolders && window.specialFolders->isEmpty())
        *window.specialFolders = specialFolders;
    if (error)
        std::rethrow_exception(error);
    return result;
}
