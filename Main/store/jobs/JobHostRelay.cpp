/*
 * Carries a worker thread's host calls to the window's thread. Each worker call becomes an Update
 * queued under m_lock; post wakes the Receiver with one event per batch, and applyUpdates takes
 * the whole queue, folds the frequent progress updates into one state per progress window and
 * applies everything else in order. Questions and other host calls go as Call updates, so they run
 * after the progress posted before them, while the worker waits on m_answer. The queue is capped,
 * so a worker that runs ahead waits on m_room until the window drains it.
 */
#include "store/jobs/JobHostRelay.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <cstdlib>
#include <utility>

namespace {

// Registered once, so the receiver can tell the relay's batch events from any other event.
const QEvent::Type kUpdatesEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
// About twenty files' updates: the most the worker may be ahead of the window, which takes
// them all at once.
constexpr size_t kMostQueued = 60;

} // namespace

// The worker's side of one progress window: every call becomes an update in its order; a check
// asks the window too, and answers what the window said at the checks before.
class RelayedProgress : public IStoreProgress
{
public:
    // The cancel flag is shared with the relay's Window record, which the window's thread sets
    // when its progress window reports a cancel.
    RelayedProgress(JobHostRelay& relay, int id, std::shared_ptr<std::atomic_bool> cancelled)
        : m_relay(relay), m_id(id), m_cancelled(std::move(cancelled))
    {}
    // Destroying the progress posts End, which removes the progress window made for this id on the
    // window's thread.
    ~RelayedProgress() override { update(JobHostRelay::Update::End); }
    RelayedProgress(const RelayedProgress&) = delete;
    RelayedProgress& operator=(const RelayedProgress&) = delete;

    void setCaption(const QString& caption) override { update(JobHostRelay::Update::Caption, caption); }
    void setRange(int maximum) override { update(JobHostRelay::Update::Range, QString(), maximum); }
    void setText(const QString& text) override { update(JobHostRelay::Update::Text, text); }
    void setPos(int pos) override { update(JobHostRelay::Update::Pos, QString(), pos); }
    void step() override { update(JobHostRelay::Update::Step); }
    bool cancelled() override
    {
        update(JobHostRelay::Update::Check);
        return m_cancelled->load();
    }

private:
    void update(JobHostRelay::Update::Kind kind, const QString& text = QString(), int value = 0)
    {
        m_relay.post({kind, m_id, text, value, {}});
    }

    JobHostRelay& m_relay;
    int m_id;
    std::shared_ptr<std::atomic_bool> m_cancelled;
};

// m_receiver belongs to the constructing thread, which every thread check below takes as the
// window's thread.
JobHostRelay::JobHostRelay(IStoreHost& windowHost, LibraryContext& windowContext)
    : m_host(windowHost), m_context(windowContext), m_receiver(*this)
{}

bool JobHostRelay::Receiver::event(QEvent* event)
{
    {
        // The empty lock scope orders this thread after the worker's post, which made the event
        // while holding the same lock.
        std::lock_guard guard(m_relay.m_lock); // the worker's event is wholly there
    }
    if (event->type() != kUpdatesEvent)
        return QObject::event(event);
    // m_changed fires only when a progress window opened or closed in this batch, or once the
    // worker has ended, so the window's wait chooses again whether user input is let through.
    const bool showed = m_relay.showsProgress();
    m_relay.applyUpdates();
    if (m_relay.m_changed && (showed != m_relay.showsProgress() || m_relay.ended()))
        m_relay.m_changed();
    return true;
}

JobHostRelay::~JobHostRelay() = default;

void JobHostRelay::onWindow(const std::function<void()>& call)
{
    // On the window's thread the call runs at once but after the queued updates, so it sees them
    // applied just as a queued Call would.
    if (QThread::currentThread() == m_receiver.thread()) {
        applyUpdates();
        call();
        return;
    }
    // Asked after the updates posted before, and answered on the window's thread.
    bool answered = false;
    // call and answered point into this frame; that holds because the worker stays blocked here
    // until apply sets answered under m_lock.
    post({Update::Call, 0, QString(), 0, {}, &call, &answered});
    std::unique_lock guard(m_lock);
    m_answer.wait(guard, [&] { return answered; });
}

int JobHostRelay::ask(const QString& text, const QString& caption, Buttons buttons, Icon icon, QWidget* owner)
{
    return askWindow(&IUserInteraction::ask, int(Cancel), text, caption, buttons, icon, owner);
}

void JobHostRelay::message(const QString& text, const QString& caption, Icon icon, QWidget* owner)
{
    onWindow([&] { m_host.message(text, caption, icon, owner); });
}

QString JobHostRelay::askText(QWidget* owner, const QString& caption, const QString& label,
                              const QString& initial)
{
    return askWindow(&IUserInteraction::askText, QString(), owner, caption, label, initial);
}

QStringList JobHostRelay::openFileNames(QWidget* owner, const QString& caption, const QString& filter)
{
    return askWindow(&IUserInteraction::openFileNames, QStringList(), owner, caption, filter);
}

QString JobHostRelay::openFileName(QWidget* owner, const QString& caption, const QString& filter,
                                   const QString& start)
{
    return askWindow(&IUserInteraction::openFileName, QString(), owner, caption, filter, start);
}

QString JobHostRelay::saveFileName(QWidget* owner, const QString& caption, const QString& filter,
                                   const QString& proposed, const QString& suffix)
{
    return askWindow(&IUserInteraction::saveFileName, QString(), owner, caption, filter, proposed, suffix);
}

QString JobHostRelay::folderName(QWidget* owner, const QString& caption, const QString& start)
{
    return askWindow(&IUserInteraction::folderName, QString(), owner, caption, start);
}

int JobHostRelay::run(QDialog& dialog)
{
    return askWindow(&IUserInteraction::run, 0, dialog);
}

QString JobHostRelay::dataFolder(const QString& sub)
{
    return askWindow(&IStoreHost::dataFolder, QString(), sub);
}

QVariant JobHostRelay::option(const QString& key, const QVariant& fallback)
{
    // The memo joins key, the fallback's type name and its text with newlines, so one key asked
    // with different fallbacks is read separately; option("IgnoreTmpFiles", 0) is kept under
    // IgnoreTmpFiles, int and 0.
    const QString memo = key + QLatin1Char('\n') + QString::fromLatin1(fallback.typeName()) +
                         QLatin1Char('\n') + fallback.toString();
    {
        std::lock_guard guard(m_lock);
        const auto found = m_options.constFind(memo);
        if (found != m_options.cend())
            return found.value();
    }
    QVariant answer;
    // The host is read with m_lock released, as the window's thread needs the lock to answer.
    onWindow([&] { answer = m_host.option(key, fallback); });
    std::lock_guard guard(m_lock);
    m_options.insert(memo, answer);
    return answer;
}

void JobHostRelay::fatalExit(int code)
{
    onWindow([&] { m_host.fatalExit(code); });
    // Ends the process should the window's host ever return, keeping the noreturn promise.
    std::abort(); // the window's host never returns
}

void JobHostRelay::showFileInformation(LibraryContext*, int fileId)
{
    std::lock_guard guard(m_lock);
    // Information requests are only stored; finish opens them after the run, for the relay's own
    // context rather than the one passed.
    m_information.append(Information{false, {fileId}});
}

void JobHostRelay::showMultipleFileInformation(LibraryContext*, const QList<int>& fileIds)
{
    std::lock_guard guard(m_lock);
    m_information.append(Information{true, fileIds});
}

std::unique_ptr<IStoreProgress> JobHostRelay::beginProgress(const QString& caption, int maximum)
{
    return startProgress(Update::Begin, caption, maximum);
}

std::unique_ptr<IStoreProgress> JobHostRelay::beginActivity(const QString& caption)
{
    return startProgress(Update::BeginActivity, caption, 0);
}

std::unique_ptr<IStoreProgress> JobHostRelay::startProgress(Update::Kind kind, const QString& caption,
                                                            int maximum)
{
    // Each progress gets a fresh id and its own cancel flag, shared by the Begin update and the
    // returned RelayedProgress.
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    int id = 0;
    {
        std::lock_guard guard(m_lock);
        id = m_nextProgress++;
    }
    post({kind, id, caption, maximum, cancelled});
    return std::make_unique<RelayedProgress>(*this, id, cancelled);
}

void JobHostRelay::post(Update update)
{
    std::unique_lock guard(m_lock);
    // Only posts from another thread wait for room; the window's thread would otherwise wait for
    // itself to drain the queue.
    if (QThread::currentThread() != m_receiver.thread()) {
        m_workerWaits = true;
        m_room.wait(guard, [this] { return m_updates.size() < kMostQueued; });
        m_workerWaits = false;
    }
    m_updates.push_back(std::move(update));
    // Only the first post after a drain sends an event; later posts join that batch until
    // applyUpdates clears m_posted.
    if (!m_posted)
        wake();
    m_posted = true;
}

void JobHostRelay::wake()
{
    // Made and posted under the lock, which the receiver takes before it looks at the event.
    QCoreApplication::postEvent(&m_receiver, new QEvent(kUpdatesEvent));
}

void JobHostRelay::workerEnded()
{
    std::lock_guard guard(m_lock);
    m_ended = true;
    // Wakes even while m_posted is set, so the receiver runs once more and reports the end through
    // m_changed.
    wake();
}

bool JobHostRelay::workerWaits()
{
    std::lock_guard guard(m_lock);
    // True only while the worker is blocked and the queue is still full.
    return m_workerWaits && m_updates.size() >= kMostQueued;
}

bool JobHostRelay::ended()
{
    std::lock_guard guard(m_lock);
    return m_ended;
}

void JobHostRelay::applyUpdates()
{
    // A question asked for the worker runs a loop of its own, and with it another call to apply:
    // what came meanwhile is taken once the outer call is done.
    if (m_applying) {
        m_missed = true;
        return;
    }
    m_applying = true;
    // One batch a turn: what the worker posts meanwhile waits for an event of its own, after the
    // window's timers and paints, or a worker as fast as the window would hold it here.
    std::deque<Update> updates;
    {
        std::lock_guard guard(m_lock);
        // Swapping out the whole queue and clearing m_posted under the lock makes the worker's
        // next post send a new event.
        updates.swap(m_updates);
        m_posted = false;
    }
    // A blocked worker may go on while this batch is drawn.
    m_room.notify_all();
    for (const Update& update : updates) {
        // Frequent updates only fold into m_coalesced; any other update first flushes the folded
        // state, so a Caption, Range, End or Call never lands before the text or position posted
        // ahead of it.
        if (coalesce(update))
            continue;
        applyCoalesced();
        apply(update);
    }
    applyCoalesced();
    m_applying = false;
    // A nested call that came meanwhile wakes the receiver again and marks the event posted, so
    // the rest drains on the next turn.
    if (std::exchange(m_missed, false)) {
        std::lock_guard guard(m_lock);
        wake();
        m_posted = true;
    }
}

bool JobHostRelay::coalesce(const Update& update)
{
    Coalesced* shown = nullptr;
    switch (update.kind) {
    case Update::Text:
    case Update::Pos:
    case Update::Step:
    case Update::Check:
        // One Coalesced per progress id: Pos 5, Step, Step in a batch becomes setPos(5) and two
        // steps, while Step, Pos 5, Step gives setPos(5) and one step, since Pos clears the count;
        // Text keeps only the latest.
        shown = &m_coalesced[update.progress];
        break;
    default:
        return false;
    }
    if (update.kind == Update::Text) {
        shown->text = true;
        shown->textValue = update.text;
    } else if (update.kind == Update::Pos) {
        shown->pos = true;
        shown->posValue = update.value;
        shown->steps = 0;
    } else if (update.kind == Update::Step) {
        ++shown->steps;
    } else {
        shown->check = true;
    }
    return true;
}

void JobHostRelay::applyCoalesced()
{
    // The window is asked after it shows where the worker is: a click then stops the worker there.
    std::map<int, Coalesced> pending;
    // Swapped out, so m_coalesced starts empty for the next batch.
    pending.swap(m_coalesced);
    for (const auto& [id, shown] : pending) {
        const auto found = m_windows.find(id);
        // Folded updates for an ended window, or one whose host gave no progress object, are
        // dropped.
        if (found == m_windows.end() || !found->second.progress)
            continue;
        IStoreProgress* progress = found->second.progress.get();
        if (shown.pos)
            progress->setPos(shown.posValue);
        for (int i = 0; i < shown.steps; ++i)
            progress->step();
        if (shown.text)
            progress->setText(shown.textValue);
        if (shown.check && progress->cancelled())
            found->second.cancelled->store(true);
    }
}

void JobHostRelay::apply(const Update& update)
{
    // The answer is marked under m_lock before the notify, so the worker's wait cannot miss it.
    if (update.kind == Update::Call) {
        (*update.call)();
        {
            std::lock_guard guard(m_lock);
            *update.answered = true;
        }
        m_answer.notify_all();
        return;
    }
    if (update.kind == Update::Begin || update.kind == Update::BeginActivity) {
        // operator[] makes the record for this id, which holds the host's progress window and the
        // worker's cancel flag.
        Window& window = m_windows[update.progress];
        window.cancelled = update.cancelled;
        window.progress = update.kind == Update::Begin ? m_host.beginProgress(update.text, update.value)
                                                       : m_host.beginActivity(update.text);
        return;
    }
    const auto found = m_windows.find(update.progress);
    if (found == m_windows.end())
        return;
    // Erasing the record destroys the host's progress window for this id.
    if (update.kind == Update::End) {
        m_windows.erase(found);
        return;
    }
    IStoreProgress* progress = found->second.progress.get();
    if (!progress)
        return;
    switch (update.kind) {
    case Update::Caption:
        progress->setCaption(update.text);
        break;
    case Update::Range:
        progress->setRange(update.value);
        break;
    case Update::Text:
        progress->setText(update.text);
        break;
    case Update::Pos:
        progress->setPos(update.value);
        break;
    case Update::Step:
        progress->step();
        break;
    case Update::Check:
        if (progress->cancelled())
            found->second.cancelled->store(true);
        break;
    case Update::Begin:
    case Update::BeginActivity:
    case Update::End:
    case Update::Call:
        break;
    }
}

void JobHostRelay::finish()
{
    // Drains what the worker posted last, then clears m_windows so every progress window is gone
    // before any information dialog opens.
    applyUpdates();
    m_windows.clear();
    QList<Information> information;
    {
        std::lock_guard guard(m_lock);
        information.swap(m_information);
    }
    // Requests open in the order the worker made them; a single-file request without an id is
    // skipped.
    for (const Information& shown : std::as_const(information)) {
        if (shown.several)
            m_host.showMultipleFileInformation(&m_context, shown.fileIds);
        else if (!shown.fileIds.isEmpty())
            m_host.showFileInformation(&m_context, shown.fileIds.first());
    }
}
