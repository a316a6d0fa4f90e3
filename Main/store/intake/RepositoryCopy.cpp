#include "store/intake/RepositoryCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another process that took the names in between is the only reason to try again; a bound
// keeps a broken name generator from looping for ever.
constexpr int kMaxAttempts = 1000;

const QString kTemporaryPrefix = QStringLiteral(".pellam-part-");

bool existsOrLink(const QByteArray& path)
{
    struct stat st
    {};
    return ::lstat(path.constData(), &st) == 0;
}

// rename() would replace a file that appeared at the final name; link() never does.
bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now and reports whether the close (which may flush) succeeded.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool copyContent(int from, int to)
{
    // In the kernel first, as cp does: no copy through this process, one call a small file.
    bool copiedAny = false;
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (copied > 0) {
            copiedAny = true;
            continue;
        }
        // Nothing at all may also be a file system that copies nothing (older kernels' procfs):
        // reading tells.
        if (copied == 0 && copiedAny)
            return true;
        if (copied == 0)
            break;
        if (errno == EINTR)
            continue;
        // A file system that cannot: both offsets moved on with what was copied, the rest is read.
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EBADF)
            return false;
        break;
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t read = ::read(from, buffer, sizeof buffer);
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (read == 0)
            return true;
        if (!writeAll(to, buffer, read))
            return false;
    }
}

} // namespace

QString TemporaryCopyName(const QString& path)
{
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + kTemporaryPrefix + info.fileName();
}

bool IsTemporaryCopyName(const QString& fileName)
{
    return fileName.startsWith(kTemporaryPrefix) && fileName.size() > kTemporaryPrefix.size();
}

PendingCopy CopyIntoRepositoryPending(const QString& source, const std::function<QString()>& nextName)
{
    FileDescriptor from(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    struct stat sourceStat
    {};
    if (from.get() < 0 || ::fstat(from.get(), &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode))
        return {};

    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const QString target = nextName();
        if (target.isEmpty())
            return {};
        const PendingCopy copy{target, TemporaryCopyName(target)};
        const QByteArray encoded = QFile::encodeName(copy.temporary);
        FileDescriptor to(::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (to.get() < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        // The temporary reserves the final name too; one that is taken moves on.
        if (existsOrLink(QFile::encodeName(target))) {
            to.close();
            ::unlink(encoded.constData());
            continue;
        }
        const timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
        const bool copied = copyContent(from.get(), to.get()) && ::futimens(to.get(), times) == 0;
        if (!to.close() || !copied) {
            ::unlink(encoded.constData());
            return {};
        }
        return copy;
    }
    return {};
}

bool FinishRepositoryCopy(const PendingCopy& copy)
{
    return !copy.isNull() && renameNoReplace(QFile::encodeName(copy.temporary), QFile::encodeName(copy.path));
}

void DiscardRepositoryCopy(const PendingCopy& copy)
{
    if (!copy.isNull())
        ::unlink(QFile::encodeName(copy.temporary).constData());
}

QString CopyIntoRepository(const QString& source, const std::function<QString()>& nextName)
{
    const PendingCopy copy = CopyIntoRepositoryPending(source, nextName);
    if (copy.isNull())
        return QString();
    if (!FinishRepositoryCopy(copy)) {
        DiscardRepositoryCopy(copy);
        return QString();
    }
    return copy.path;
}

RepositoryFolderLock::RepositoryFolderLock(const QString& folder)
    : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (m_fd < 0)
        return;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_locked = m_exclusive = true;
        return;
    }
    int result;
    do
        result = ::flock(m_fd, LOCK_SH);
    while (result != 0 && errno == EINTR);
    m_locked = result == 0;
}

RepositoryFolderLock::~RepositoryFolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void RepositoryFolderLock::share()
{
    if (m_exclusive && ::flock(m_fd, LOCK_SH) == 0)
        m_exclusive = false;
}

int RecoverRepositoryCopies(const QString& folder, const std::function<bool(const QString& path)>& hasRow)
{
    const QDir dir(folder);
    int finished = 0;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!IsTemporaryCopyName(name))
            continue;
        const PendingCopy copy{dir.filePath(name.mid(kTemporaryPrefix.size())), dir.filePath(name)};
        // A lookup that fails raises and leaves this and the remaining temporaries as they are.
        if (existsOrLink(QFile::encodeName(copy.path)) || !hasRow(copy.path))
            DiscardRepositoryCopy(copy);
        else if (FinishRepositoryCopy(copy))
            ++finished;
    }
    return finished;
}
