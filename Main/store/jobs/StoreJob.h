#pragma once

#include <functional>

class CLibraryDatabase;
class IStoreHost;
class QObject;
class QString;
struct LibraryContext;

// Long work as a job: a function run on a worker thread of its own while the window's thread
// serves its events in a local event loop, so that the windows paint and the progress window's
// Cancel works; the caller still gets the result at once. The job asks and tells the user through
// a relay of the window's host (JobHostRelay): its progress is queued to the window, its cancel is
// a flag it reads itself, and its questions are answered on the window's thread. User input
// reaches only the windows the job shows (its progress window, which is modal, and its
// questions). An exception of the job passes to the caller.
class StoreJob
{
public:
    enum class Access
    {
        Read,  // a read-only connection of its own
        Write, // a read-write connection of its own beside the window's
    };

    // Runs work on a worker with host the relay of windowHost. False when it cannot go on a worker
    // (not called on the application's thread); the caller then runs the work itself.
    static bool run(IStoreHost& windowHost, const std::function<void(IStoreHost& host)>& work);

    // Runs work on a worker with a context of the window's library of its own: its own connection,
    // the relay as its host, the window's other records copied. The window's connection is never
    // used from the worker. False when the job cannot go on a worker (see canRun) or its
    // connection could not be opened; the caller then runs the work itself.
    static bool runOnLibrary(LibraryContext& window, Access access,
                             const std::function<void(LibraryContext& context)>& work);

    // Whether a job on the window's library can go on a worker from here: on the application's
    // thread, on a file-backed library, with no transaction of the caller open on the window's
    // connection (the worker would wait for it, or not see it) and no statement of the caller
    // still reading (which would keep the rows before the job in view). A writing job also needs
    // a library that another connection can write beside this one (WAL journal, writable).
    static bool canRun(const LibraryContext& window, Access access);

    // Whether a job is going; while one is, nothing else may write to its library from the
    // window's thread.
    static bool running();
    // Calls then at once when no job is going, else from the event loop once none is; never once
    // context (when given) is gone.
    static void whenIdle(QObject* context, std::function<void()> then);

    // Opens the library as CLibraryDatabase::Open does; a new library's creation and an older
    // one's upgrade are done first as a job on a connection of its own, which is closed before
    // database opens the library, then with nothing left to do.
    static bool openLibrary(CLibraryDatabase& database, const QString& path, IStoreHost& host);

    // Runs call on the window's thread and waits for it: through the relay when host is a job's,
    // else at once. For a job's step that reads the windows' state.
    static void onWindow(IStoreHost& host, const std::function<void()>& call);
};
