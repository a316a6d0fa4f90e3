#include "store/jobs/StoreJob.h"

#include "store/host/StoreHost.h"
#include "store/jobs/JobHostRelay.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/LibraryFileCheck.h"
#include "store/schema/SchemaUpgrade.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/CppSQLite3Query.h"
#include "store/tables/LibraryContext.h"

#include "Platform/threads/JoinableThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <exception>
#include <memory>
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

// A quit asked for while the job goes would end the event loops with the job's caller still on
// the stack: it is held and asked again once the job is over. A progress window holds it first and
// cancels the job.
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

bool onApplicationThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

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

// Runs body on a thread of its own, then the relay's end; this thread serves its events meanwhile.
void runOnWorker(JobHostRelay& relay, const std::function<void()>& body)
{
    auto hold = std::make_unique<QuitHold>();
    ++g_running;
    JoinableThread worker(QStringLiteral("StoreJob"), [&] {
        body();
        relay.workerEnded();
    });
    // No thread could be made: the job runs here rather than waiting for a worker that never ends.
    if (!worker.joinable()) {
        body();
        relay.workerEnded();
    }
    // The wait looks again when the worker ends and when a progress window opens or closes: the
    // user reaches only what the job shows, its progress window, or nothing until the job is over,
    // as when the job went on this thread.
    while (!relay.ended()) {
        QEventLoop loop;
        relay.setChanged([&loop] { loop.quit(); });
        loop.exec(relay.showsProgress() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    relay.setChanged({});
    worker.join();
    --g_running;
    hold.reset();
    relay.finish();
    callWhenIdle();
}

} // namespace

bool StoreJob::canRun(const LibraryContext& window, Access access)
{
    if (!onApplicationThread())
        return false;
    if (!window.database || !window.host || !window.database->isOpen())
        return false;
    sqlite3* handle = window.database->db().handle();
    for (sqlite3_stmt* statement = sqlite3_next_stmt(handle, nullptr); statement;
         statement = sqlite3_next_stmt(handle, statement)) {
        if (sqlite3_stmt_busy(statement))
            return false;
    }
    if (databaseFile(*window.database).isEmpty() || sqlite3_get_autocommit(handle) == 0)
        return false;
    return access == Access::Read ||
           (sqlite3_db_readonly(handle, "main") == 0 && walJournal(*window.database));
}

bool StoreJob::running()
{
    return g_running > 0;
}

void StoreJob::whenIdle(QObject* context, std::function<void()> then)
{
    if (g_running == 0) {
        then();
        return;
    }
    idleCalls().push_back({context != nullptr, context, std::move(then)});
}

void StoreJob::onWindow(IStoreHost& host, const std::function<void()>& call)
{
    if (auto* relay = dynamic_cast<JobHostRelay*>(&host))
        relay->onWindow(call);
    else
        call();
}

bool StoreJob::run(IStoreHost& windowHost, const std::function<void(IStoreHost& host)>& work)
{
    if (!onApplicationThread())
        return false;
    LibraryContext none;
    JobHostRelay relay(windowHost, none);
    std::exception_ptr error;
    runOnWorker(relay, [&] {
        try {
            work(relay);
        } catch (...) {
            error = std::current_exception(); // handed to the caller as the work on its thread would
        }
    });
    if (error)
        std::rethrow_exception(error);
    return true;
}

bool StoreJob::runOnLibrary(LibraryContext& window, Access access,
                            const std::function<void(LibraryContext& context)>& work)
{
    if (!canRun(window, access))
        return false;
    const QString file = databaseFile(*window.database);

    // Everything the worker reads of the window's records is copied here, before it starts.
    JobHostRelay relay(*window.host, window);
    QStringList specialFolders = window.specialFolders ? *window.specialFolders : QStringList();
    LibraryContext context = window;
    context.database = nullptr;
    context.selectBuilder = nullptr;
    context.specialFolders = &specialFolders;
    context.host = &relay;

    bool opened = false;
    std::exception_ptr error;
    runOnWorker(relay, [&] {
        CLibraryDatabase database;
        if (access == Access::Write ? database.OpenWriter(file) : database.OpenReader(file)) {
            opened = true;
            context.database = &database;
            try {
                work(context);
            } catch (...) {
                error = std::current_exception();
            }
            try {
                database.Close();
            } catch (const CppSQLite3Exception&) {
            }
            context.database = nullptr;
        }
    });
    if (!opened)
        return false;
    if (window.specialFolders && window.specialFolders->isEmpty())
        *window.specialFolders = specialFolders;
    if (error)
        std::rethrow_exception(error);
    return true;
}

bool StoreJob::openLibrary(CLibraryDatabase& database, const QString& path, IStoreHost& host)
{
    const LibraryFileKind kind = CheckLibraryFile(path);
    const bool prepare = kind == LibraryFileKind::Empty || kind == LibraryFileKind::Missing ||
                         (kind == LibraryFileKind::Library && QFileInfo(path).isWritable() &&
                          !IsNewerWriteFormat(path) && StoredLibraryVersion(path) < kLibrarySchemaVersion);
    int createdNew = 0;
    if (prepare) {
        // A library the job could not prepare is opened below as before, which tells why.
        run(host, [&](IStoreHost& jobHost) {
            CLibraryDatabase job;
            if (job.Open(path, jobHost))
                createdNew = job.createdNew();
            try {
                job.Close();
            } catch (const CppSQLite3Exception&) {
            }
        });
    }
    const bool opened = database.Open(path, host);
    if (opened && createdNew)
        database.setCreatedNew(createdNew);
    return opened;
}
