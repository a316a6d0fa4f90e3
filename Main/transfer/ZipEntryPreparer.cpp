/*
 * Prepares zip entries ahead of the writer. Each worker claims the next index under the mutex,
 * then reads, checksums, compresses and, with a password, encrypts that file outside the lock
 * using its own Scratch. It parks the result in slot index modulo the slot count, and take()
 * empties the slots in index order. Both the count of started but untaken entries and the bytes
 * they hold are bounded, and a worker sleeps at either bound. A file above one block comes back
 * with its descriptor still open, so the writer can stream it.
 */
#include "transfer/ZipEntryPreparer.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

namespace ZipWriting {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ZipWriter", text);
}

// Entries read and compressed ahead of the writer, per worker thread; the memory they hold is
// bounded apart.
constexpr int kAheadPerThread = 16;
// Compressed data waiting for the writer; a worker starts no entry above this.
constexpr qsizetype kMaxInFlight = 32 << 20;

// Packs the local time into DOS fields with seconds halved: 13:45:31 gives (13<<11)|(45<<5)|15. A
// year below tm_year 80 cannot be stored, so it becomes the first day of that year at midnight.
void DosTime(time_t when, quint16& time, quint16& date)
{
    struct tm local = {};
    localtime_r(&when, &local);
    if (local.tm_year < 80) {
        local = {};
        local.tm_year = 80;
        local.tm_mday = 1;
    }
    time = quint16((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    date = quint16(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

// Fills in the descriptor, stat and DOS time. For a file of at most kBlock bytes it also fills in
// crc, size and the stored bytes and sets whole. Any failure leaves a message in out.error.
void Prepare(const QString& source, const QByteArray& password, Scratch& scratch, PreparedEntry& out)
{
    out.fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (out.fd < 0 || ::fstat(out.fd, &out.st) != 0 || !S_ISREG(out.st.st_mode)) {
        out.error = tr("无法读取 %1").arg(source);
        return;
    }
    DosTime(out.st.st_mtime, out.time, out.date);
    // A larger file keeps its fd open and whole false, so the writer streams it.
    if (quint64(out.st.st_size) > quint64(kBlock))
        return;
    scratch.allocate();
    // The size fstat gave ends the entry, as when streamed.
    const size_t expected = size_t(out.st.st_size);
    char* const in = scratch.in.get();
    size_t got = 0;
    while (got < expected) {
        const ssize_t part = ::read(out.fd, in + got, expected - got);
        if (part < 0 && errno == EINTR)
            continue;
        if (part < 0) {
            out.error = tr("无法读取 %1").arg(source);
            return;
        }
        // A file that shrank since fstat ends early here; any growth past the stat size is never
        // read.
        if (part == 0)
            break;
        got += size_t(part);
    }
    out.closeSource();
    if (!scratch.deflater->ready()) {
        out.error = tr("压缩失败");
        return;
    }
    out.crc = quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(in), uInt(got)));
    out.size = got;
    z_stream& stream = scratch.deflater->stream();
    deflateReset(&stream);
    const size_t header = password.isEmpty() ? 0 : size_t(kEncryptionHeader);
    char* const deflated = scratch.deflated.get();
    stream.next_in = reinterpret_cast<Bytef*>(in);
    stream.avail_in = uInt(got);
    stream.next_out = reinterpret_cast<Bytef*>(deflated + header);
    // deflated is sized by deflateBound for a whole block, so a single Z_FINISH call has room for
    // the output after the header space.
    stream.avail_out = uInt(scratch.deflatedSize - header);
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
        out.error = tr("压缩失败");
        return;
    }
    const size_t size = scratch.deflatedSize - stream.avail_out;
    if (header > 0) {
        FillEncryptionHeader(deflated, out.time);
        // size includes the header, so the cipher runs over the header first and then the
        // compressed data.
        PkwareCipher(password).encrypt(deflated, size);
    }
    out.data.assign(deflated, deflated + size);
    out.whole = true;
}

} // namespace

// Keeps 11 of the 12 random bytes and ends with the high byte of the time.
void FillEncryptionHeader(char* header, quint16 time)
{
    quint32 salt[3];
    QRandomGenerator::global()->fillRange(salt);
    std::memcpy(header, salt, kEncryptionHeader - 1);
    header[kEncryptionHeader - 1] = char(time >> 8);
}

// For example, 4 threads give 64 slots. The first thread that cannot be started ends the loop.
EntryPreparer::EntryPreparer(const QStringList& sources, const QByteArray& password, int threads)
    : m_sources(sources), m_password(password), m_slots(size_t(std::max(threads, 1) * kAheadPerThread))
{
    // The threads that could be made do the work; with none the writer prepares every entry.
    for (int i = 0; i < threads; ++i) {
        JoinableThread worker(QStringLiteral("ZipPreparer"), [this] { work(); });
        if (!worker.joinable())
            break;
        m_workers.push_back(std::move(worker));
    }
}

// Setting stop under the lock means no worker can miss it between its predicate check and going to
// sleep. A worker in the middle of an entry finishes that entry first.
EntryPreparer::~EntryPreparer()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (JoinableThread& worker : m_workers)
        worker.join();
}

PreparedEntry EntryPreparer::take(int index)
{
    PreparedEntry entry;
    if (m_workers.empty()) {
        prepare(index, m_scratch, entry);
        return entry;
    }
    // This slot cannot hold a later entry yet, because workers start index plus the slot count
    // only after this index is taken.
    Slot& slot = m_slots[size_t(index) % m_slots.size()];
    bool wake = false;
    {
        std::unique_lock lock(m_mutex);
        if (!slot.ready) {
            // m_awaited lets only the worker that finishes this index send a notification.
            m_awaited = index;
            m_done.wait(lock, [&] { return slot.ready; });
            m_awaited = -1;
        }
        entry = std::move(slot.entry);
        slot.ready = false;
        m_taken = index + 1;
        m_inFlight -= qsizetype(entry.data.size());
        wake = m_sleeping > 0 && hasRoom(qsizetype(m_slots.size() / 2));
    }
    if (wake)
        m_wake.notify_all();
    return entry;
}

bool EntryPreparer::hasRoom(qsizetype free) const
{
    // With 64 slots and 10 taken, hasRoom(1) holds up to m_next 73 and hasRoom(32) up to 42. Bytes
    // are checked only before an entry starts, so one entry may go past kMaxInFlight.
    return m_next + free <= m_taken + qsizetype(m_slots.size()) && m_inFlight < kMaxInFlight;
}

// A bad_alloc from the scratch buffers or from the data copy becomes an ordinary entry error.
void EntryPreparer::prepare(int index, Scratch& scratch, PreparedEntry& entry)
{
    try {
        Prepare(m_sources.at(index), m_password, scratch, entry);
    } catch (const std::bad_alloc&) {
        entry.closeSource();
        entry.error = tr("压缩失败");
    }
}

void EntryPreparer::work()
{
    Scratch scratch;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_stop && m_next < m_sources.size() && !hasRoom(1)) {
            ++m_sleeping;
            m_wake.wait(lock, [&] { return m_stop || hasRoom(1); });
            --m_sleeping;
        }
        if (m_stop || m_next >= m_sources.size())
            return;
        // The index is claimed under the lock, so each index goes to exactly one worker.
        const int index = int(m_next++);
        lock.unlock();
        PreparedEntry entry;
        prepare(index, scratch, entry);
        lock.lock();
        Slot& slot = m_slots[size_t(index) % m_slots.size()];
        m_inFlight += qsizetype(entry.data.size());
        slot.entry = std::move(entry);
        slot.ready = true;
        if (m_awaited == index)
            m_done.notify_one();
    }
}

} // namespace ZipWriting
