#include "store/intake/RepositoryCopy.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another process that took the names in between is the only reason to try again; a bound
// keeps a broken name generator from looping for ever.
constexpr int kMaxAttempts = 1000;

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

QString CopyIntoRepository(const QString& source, const std::function<QString()>& nextName)
{
    FileDescriptor from(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    struct stat sourceStat
    {};
    if (from.get() < 0 || ::fstat(from.get(), &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode))
        return QString();

    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const QString target = nextName();
        if (target.isEmpty())
            return QString();
        const QByteArray encoded = QFile::encodeName(target);
        FileDescriptor to(::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (to.get() < 0) {
            if (errno == EEXIST)
                continue;
            return QString();
        }
        const timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
        const bool copied = copyContent(from.get(), to.get()) && ::futimens(to.get(), times) == 0;
        if (!to.close() || !copied) {
            ::unlink(encoded.constData());
            return QString();
        }
        return target;
    }
    return QString();
}
