#pragma once

// The zip writer's entries, read, compressed and encrypted ahead of the thread that writes them.

#include "Platform/threads/JoinableThread.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ZipWriting {

constexpr int kEncryptionHeader = 12;
// Files up to this size are compressed whole; larger ones are streamed in blocks of it.
constexpr qsizetype kBlock = 1 << 20;

// The traditional PKWARE stream cipher.
class PkwareCipher
{
public:
    explicit PkwareCipher(const QByteArray& password)
    {
        for (const char c : password)
            update(quint8(c));
    }
    void encrypt(char* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            const quint8 plain = quint8(data[i]);
            const quint32 temp = (m_keys[2] | 2) & 0xffff;
            data[i] = char(plain ^ quint8((temp * (temp ^ 1)) >> 8));
            update(plain);
        }
    }

private:
    void update(quint8 byte)
    {
        m_keys[0] = Crc(m_keys[0], byte);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xff)) * 134775813 + 1;
        m_keys[2] = Crc(m_keys[2], quint8(m_keys[1] >> 24));
    }
    static quint32 Crc(quint32 crc, quint8 byte)
    {
        static const z_crc_t* table = get_crc_table();
        return table[(crc ^ byte) & 0xff] ^ (crc >> 8);
    }

    quint32 m_keys[3] = {305419896, 591751049, 878082192};
};

// The bytes before an entry's encrypted data: random, ending in the check byte, which is the
// time's because encrypted data comes before its checksum is known.
void FillEncryptionHeader(char* header, quint16 time);

// A raw deflate stream at the default level; reset for each entry.
class Deflater
{
public:
    Deflater()
    {
        m_ready = deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                               Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    bool ready() const { return m_ready; }
    z_stream& stream() { return m_stream; }

private:
    z_stream m_stream = {};
    bool m_ready = false;
};

// One entry's source opened and looked at. A file of up to a block comes read and compressed
// (and encrypted) whole; a larger one keeps its descriptor for the writer to stream from.
struct PreparedEntry
{
    PreparedEntry() = default;
    PreparedEntry(PreparedEntry&& other) noexcept { *this = std::move(other); }
    PreparedEntry& operator=(PreparedEntry&& other) noexcept
    {
        if (this != &other) {
            closeSource();
            fd = std::exchange(other.fd, -1);
            st = other.st;
            time = other.time;
            date = other.date;
            whole = other.whole;
            crc = other.crc;
            size = other.size;
            data = std::move(other.data);
            error = std::move(other.error);
        }
        return *this;
    }
    ~PreparedEntry() { closeSource(); }
    void closeSource()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    int fd = -1;
    struct stat st = {};
    quint16 time = 0;
    quint16 date = 0;
    bool whole = false;
    quint32 crc = 0;
    quint64 size = 0;
    // The entry's data as it goes into the archive.
    std::vector<char> data;
    QString error;
};

// What one thread needs to prepare entries, allocated on first use and left uninitialised: on
// fresh memory every page touched costs a fault, where a file only touches what it fills.
struct Scratch
{
    void allocate()
    {
        if (in)
            return;
        deflater = std::make_unique<Deflater>();
        in.reset(new char[size_t(kBlock)]);
        deflatedSize = size_t(deflateBound(&deflater->stream(), kBlock)) + kEncryptionHeader;
        deflated.reset(new char[deflatedSize]);
    }

    std::unique_ptr<Deflater> deflater;
    std::unique_ptr<char[]> in;
    std::unique_ptr<char[]> deflated;
    size_t deflatedSize = 0;
};

// Prepares the entries on worker threads, in order, ahead of the writer by a bounded count and
// size; with no workers the writer prepares each entry itself when it takes it. Sleeping workers
// are woken only when half the window is free again, and the writer only when it waits for the
// entry just done: a hand-over per entry cost more in context switches than the entry's work.
class EntryPreparer
{
public:
    EntryPreparer(const QStringList& sources, const QByteArray& password, int threads);
    ~EntryPreparer();
    EntryPreparer(const EntryPreparer&) = delete;
    EntryPreparer& operator=(const EntryPreparer&) = delete;

    // The entries are taken in order, each once.
    PreparedEntry take(int index);

private:
    struct Slot
    {
        PreparedEntry entry;
        bool ready = false;
    };

    // Whether the next entry may be started with at least the given number of slots free.
    bool hasRoom(qsizetype free) const;
    void prepare(int index, Scratch& scratch, PreparedEntry& entry);
    void work();

    const QStringList m_sources;
    const QByteArray m_password;
    std::vector<Slot> m_slots;
    std::vector<JoinableThread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    qsizetype m_next = 0;
    qsizetype m_taken = 0;
    qsizetype m_inFlight = 0;
    int m_sleeping = 0;
    int m_awaited = -1;
    bool m_stop = false;
    // For preparing on the writer's thread.
    Scratch m_scratch;
};

} // namespace ZipWriting
