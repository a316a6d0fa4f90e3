#include "store/intake/RepositoryCopy.h"

#include "store/files/FileAttributes.h"
#include "store/files/FindData.h"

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

// The descriptor and the name of path for the *at calls.
struct At
{
    At(const OpenFolder* folder, const QString& path)
        : fd(folder ? folder->descriptorFor(path) : AT_FDCWD),
          name(QFile::encodeName(folder ? folder->nameOf(path) : path))
    {}
    int fd;
    QByteArray name;
};

bool existsOrLink(const At& at)
{
    struct stat st
    {};
    return ::fstatat(at.fd, at.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// rename() would replace a file that appeared at the final name; link() never does.
bool renameNoReplace(const At& from, const At& to)
{
    if (::renameat2(from.fd, from.name.constData(), to.fd, to.name.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::linkat(from.fd, from.name.constData(), to.fd, to.name.constData(), 0) != 0)
        return false;
    ::unlinkat(from.fd, from.name.constData(), 0);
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

// size: the source's size when it was opened; once that much is copied the copy is whole.
bool copyContent(int from, int to, off_t size)
{
    // In the kernel first, as cp does: no copy through this process, one call a small file.
    bool copiedAny = false;
    off_t total = 0;
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (copied > 0) {
            copiedAny = true;
            total += copied;
            if (total == size)
                return true;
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

// The find data was read under the temporary's name, which begins with a dot; the row describes
// the copy under its final name, hidden only when that name is.
void NameCopiedFindData(WIN32_FIND_DATAW& data, const QString& finalPath)
{
    const QString name = finalPath.mid(finalPath.lastIndexOf(QLatin1Char('/')) + 1);
    SetFindDataFileName(data, name);
    if (!name.startsWith(QLatin1Char('.'))) {
        data.dwFileAttributes &= ~quint32(FILE_ATTRIBUTE_HIDDEN);
        if (data.dwFileAttributes == 0)
            data.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
}
} // namespace

QString TemporaryCopyName(const QString& path)
{
    // Every copy's path names its folder; the cut by hand spares QFileInfo's parse for each file.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0 && slash + 1 < path.size()) {
        QString temporary;
        temporary.reserve(path.size() + kTemporaryPrefix.size());
        temporary.append(QStringView(path).left(slash + 1)).append(kTemporaryPrefix);
        return temporary.append(QStringView(path).mid(slash + 1));
    }
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + kTemporaryPrefix + info.fileName();
}

bool IsTemporaryCopyName(const QString& fileName)
{
    return fileName.startsWith(kTemporaryPrefix) && fileName.size() > kTemporaryPrefix.size();
}

PendingCopy CopyIntoRepositoryPending(const QString& source, const std::function<QString()>& nextName,
                                      const OpenFolder* sourceFolder, const OpenFolder* repository,
                                      WIN32_FIND_DATAW* copied)
{
    const At sourceAt(sourceFolder, source);
    FileDescriptor from(::openat(sourceAt.fd, sourceAt.name.constData(), O_RDONLY | O_CLOEXEC));
    struct stat sourceStat
    {};
    if (from.get() < 0 || ::fstat(from.get(), &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode))
        return {};

    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const QString target = nextName();
        if (target.isEmpty())
            return {};
        const PendingCopy copy{target, TemporaryCopyName(target), repository};
        const At temporary(repository, copy.temporary);
        FileDescriptor to(::openat(temporary.fd, temporary.name.constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (to.get() < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        // The temporary reserves the final name too; one that is taken moves on.
        if (existsOrLink(At(repository, target))) {
            to.close();
            ::unlinkat(temporary.fd, temporary.name.constData(), 0);
            continue;
        }
        const timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
        // The copy's record is read from its descriptor: no lookup of its name in a folder that
        // is filling up.
        const bool written =
            copyContent(from.get(), to.get(), sourceStat.st_size) && ::futimens(to.get(), times) == 0 &&
            (!copied ||
             ReadFindDataOfCreatedFile(to.get(), temporary.fd, QFile::decodeName(temporary.name), *copied));
        if (!to.close() || !written) {
            const int error = errno; // the caller tells a full disk from the rest
            ::unlinkat(temporary.fd, temporary.name.constData(), 0);
            errno = error;
            return {};
        }
        if (copied)
            NameCopiedFindData(*copied, target);
        return copy;
    }
    return {};
}

bool FinishRepositoryCopy(const PendingCopy& copy)
{
    return !copy.isNull() && renameNoReplace(At(copy.folder, copy.temporary), At(copy.folder, copy.path));
}

void DiscardRepositoryCopy(const PendingCopy& copy)
{
    if (copy.isNull())
        return;
    const At temporary(copy.folder, copy.temporary);
    ::unlinkat(temporary.fd, temporary.name.constData(), 0);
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

OpenFolder::~OpenFolder()
{
    close();
}

void OpenFolder::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = AT_FDCWD;
    m_path.clear();
}

bool OpenFolder::open(const QString& folder, bool forLock)
{
    close();
    const int fd = ::open(QFile::encodeName(folder).constData(),
                          (forLock ? O_RDONLY : O_PATH) | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_path = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return true;
}

void OpenFolder::openFolderOf(const QString& file)
{
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || (m_fd >= 0 && m_path.size() == slash + 1 && file.startsWith(m_path)))
        return;
    open(file.left(slash + 1));
}

bool OpenFolder::holds(const QString& file) const
{
    const qsizetype start = m_path.size();
    return m_fd >= 0 && file.size() > start && file.startsWith(m_path) &&
           file.indexOf(QLatin1Char('/'), start) < 0;
}

QString OpenFolder::nameOf(const QString& file) const
{
    return holds(file) ? file.mid(m_path.size()) : file;
}

int OpenFolder::descriptorFor(const QString& file) const
{
    return holds(file) ? m_fd : AT_FDCWD;
}

RepositoryFolderLock::RepositoryFolderLock(const QString& folder)
{
    if (!m_folder.open(folder, true))
        return;
    const int fd = m_folder.descriptor();
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_locked = m_exclusive = true;
        return;
    }
    int result;
    do
        result = ::flock(fd, LOCK_SH);
    while (result != 0 && errno == EINTR);
    m_locked = result == 0;
}

RepositoryFolderLock::~RepositoryFolderLock() = default;

void RepositoryFolderLock::share()
{
    if (m_exclusive && ::flock(m_folder.descriptor(), LOCK_SH) == 0)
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
        if (existsOrLink(At(nullptr, copy.path)) || !hasRow(copy.path))
            DiscardRepositoryCopy(copy);
        else if (FinishRepositoryCopy(copy))
            ++finished;
    }
    return finished;
}
