#pragma once

#include "store/host/StoreHost.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

// The store host of a job that runs on a worker thread (StoreJob), made on the window's thread for
// one run. Questions, messages, choosers and dialogs are asked through the window's host on the
// window's thread while the worker waits for the answer; the window's thread never waits for the
// worker. Progress windows live on the window's thread and follow the worker's calls as queued
// updates in their order, the newest state of a batch drawn once; the worker stays within a few
// items of what the window shows, so that a cancel stops it close to where the user clicked, at
// its next check. The information dialogs wait for the end of the run and then open for the
// window's own context.
class JobHostRelay : public IStoreHost
{
public:
    JobHostRelay(IStoreHost& windowHost, LibraryContext& windowContext);
    ~JobHostRelay() override;
    JobHostRelay(const JobHostRelay&) = delete;
    JobHostRelay& operator=(const JobHostRelay&) = delete;

    // Called by the worker.
    int ask(const QString& text, const QString& caption, Buttons buttons, Icon icon,
            QWidget* owner = nullptr) override;
    void message(const QString& text, const QString& caption, Icon icon, QWidget* owner = nullptr) override;
    QString askText(QWidget* owner, const QString& caption, const QString& label,
                    const QString& initial) override;
    QStringList openFileNames(QWidget* owner, const QString& caption, const QString& filter) override;
    QString openFileName(QWidget* owner, const QString& caption, const QString& filter,
                         const QString& start = QString()) override;
    QString saveFileName(QWidget* owner, const QString& caption, const QString& filter,
                         const QString& proposed = QString(), const QString& suffix = QString()) override;
    QString folderName(QWidget* owner, const QString& caption, const QString& start) override;
    std::unique_ptr<IStoreProgress> beginProgress(const QString& caption, int maximum) override;
    std::unique_ptr<IStoreProgress> beginActivity(const QString& caption) override;
    int run(QDialog& dialog) override;
    QString dataFolder(const QString& sub = QString()) override;
    // Read once per key and fallback for the run: the user cannot change options meanwhile.
    QVariant option(const QString& key, const QVariant& fallback) override;
    [[noreturn]] void fatalExit(int code) override;
    void showFileInformation(LibraryContext* context, int fileId) override;
    void showMultipleFileInformation(LibraryContext* context, const QList<int>& fileIds) override;

    // Called by the worker as its last step.
    void workerEnded();
    // Whether the worker has ended (window's thread).
    bool ended();
    // On the window's thread once the worker has ended: the last progress updates, the progress
    // windows closed, then the information dialogs the run asked for.
    void finish();
    // Whether the worker waits for the window to take its updates.
    bool workerWaits();
    // Whether a progress window of the run is shown now (window's thread).
    bool showsProgress() const { return !m_windows.empty(); }
    // Called on the window's thread once the worker has ended and whenever a progress window of
    // the run opens or closes; the window's wait then looks again.
    void setChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    // Runs call on the window's thread and waits for it (at once when called there).
    void onWindow(const std::function<void()>& call);

private:
    friend class RelayedProgress;
    struct Update
    {
        enum Kind
        {
            Begin,
            BeginActivity,
            Caption,
            Range,
            Text,
            Pos,
            Step,
            Check,
            End,
            Call // a call of the worker's waiting for its answer
        } kind;
        int progress = 0;
        QString text{};
        int value = 0;
        std::shared_ptr<std::atomic_bool> cancelled{};
        const std::function<void()>* call = nullptr;
        bool* answered = nullptr;
    };
    struct Information
    {
        bool several = false;
        QList<int> fileIds;
    };
    struct Window
    {
        std::unique_ptr<IStoreProgress> progress;
        std::shared_ptr<std::atomic_bool> cancelled;
    };

    // The window's host's answer to call (a member of the host's interfaces), asked on the
    // window's thread; fallback until it answers.
    template <typename Host, typename Answer, typename... Params, typename... Args>
    Answer askWindow(Answer (Host::*call)(Params...), std::type_identity_t<Answer> fallback, Args&&... args)
    {
        onWindow([&] { fallback = (m_host.*call)(std::forward<Args>(args)...); });
        return fallback;
    }
    std::unique_ptr<IStoreProgress> startProgress(Update::Kind kind, const QString& caption, int maximum);
    void post(Update update);
    // Posts the receiver's event; the caller holds m_lock.
    void wake();
    void applyUpdates();
    void apply(const Update& update);
    // Merges a frequent update (text, position, step, check) into what the batch shows at its end.
    bool coalesce(const Update& update);
    void applyCoalesced();

    IStoreHost& m_host;
    LibraryContext& m_context;
    // The window thread's receiver of the worker's updates. Everything the threads share goes
    // through m_lock, so that each side sees what the other did before.
    class Receiver : public QObject
    {
    public:
        explicit Receiver(JobHostRelay& relay) : m_relay(relay) {}
        bool event(QEvent* event) override;

    private:
        JobHostRelay& m_relay;
    };
    Receiver m_receiver;

    std::mutex m_lock;
    std::condition_variable m_answer;
    // Signalled when the window took the queued updates.
    std::condition_variable m_room;
    bool m_ended = false;
    std::deque<Update> m_updates;
    bool m_posted = false;
    bool m_workerWaits = false;
    int m_nextProgress = 1;
    QHash<QString, QVariant> m_options;
    QList<Information> m_information;

    // Window's thread only.
    struct Coalesced
    {
        bool pos = false;
        int posValue = 0;
        int steps = 0;
        bool text = false;
        QString textValue;
        bool check = false;
    };
    std::map<int, Coalesced> m_coalesced;
    bool m_applying = false;
    bool m_missed = false; // a call to apply came while one ran
    std::map<int, Window> m_windows;
    std::function<void()> m_changed;
};
