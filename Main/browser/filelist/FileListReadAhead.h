#pragma once

#include "Platform/threads/WorkerThread.h"
#include "store/tables/FileListRows.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CLibraryDatabase;

// Reads the file list's neighbouring pages on a thread of its own, through its own read-only
// connection, so that a scroll seldom waits for a page read on the window thread. Pages are read
// for one list generation and one database stamp, the newest asked for, and handed out only for
// the same two: a page read before a reload, a sort, a filter change or a write is never taken.
// Each page read is announced with a signal; the worker never touches the list or a widget.
class FileListReadAhead : public QObject
{
    Q_OBJECT
public:
    struct Job
    {
        int index = 0;
        std::vector<int> ids;
    };

    explicit FileListReadAhead(const QString& libraryPath, QObject* parent = nullptr);
    ~FileListReadAhead() override;

    // The pages wanted now, nearest first. Replaces the waiting jobs; pages read for another
    // generation or stamp, or no longer wanted, are dropped. A page already read, or being read,
    // for the same generation and stamp is not read again. An invalid stamp drops everything.
    void Request(quint64 generation, const FileListRows::DataStamp& stamp, std::vector<Job> jobs);
    // The page read for this generation and stamp, taken out; null when it is not read (yet). A
    // page the worker is reading now is waited for, up to waitMs: reading it again here would only
    // double the work.
    std::optional<std::vector<_CTFiles_Entry>> Take(quint64 generation, const FileListRows::DataStamp& stamp,
                                                    int index, int waitMs = 0);
    // Blocks until no job waits and the worker rests; for tests and the benchmark.
    void WaitUntilIdle();
    // Pages read so far and pages read and still waiting to be taken.
    int PagesRead() const;
    int PagesReady() const;

Q_SIGNALS:
    void pageRead(quint64 generation, int index);

private:
    void run();
    void dropAll();

    const QString m_path;
    mutable QMutex m_mutex;
    WorkerThread m_worker{m_mutex};
    QWaitCondition m_landed;
    std::deque<Job> m_jobs;
    quint64 m_generation = 0;
    FileListRows::DataStamp m_stamp;
    std::unordered_set<int> m_wanted;
    std::unordered_map<int, std::vector<_CTFiles_Entry>> m_ready;
    // The page being read for the current generation and stamp; -1 when none.
    int m_reading = -1;
    int m_pagesRead = 0;
};
