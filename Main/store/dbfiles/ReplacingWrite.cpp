/*
 * Replaces a file's contents in one step. open() makes an empty file beside the target under a
 * random hidden name, and the caller fills it. commit() then renames that file over the target,
 * resolved through a link when the object is built. Any temporary file not yet committed is
 * removed by the destructor, so every early return leaves the target as it was.
 */
#include "store/dbfiles/ReplacingWrite.h"

#include "store/dbfiles/HeldDatabaseFiles.h"
#include "store/dbfiles/LibraryBackup.h"
#include "store/dbfiles/ProtectedFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// The file a link names, as QSaveFile writes it; the path itself otherwise.
QString finalTarget(const QString& target)
{
    // A link is replaced through the file it names. When the link cannot be fully resolved, its
    // own stored target is used, and only after that the path as given.
    const QFileInfo info(target);
    if (!info.isSymLink())
        return target;
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString linked = info.symLinkTarget();
    return linked.isEmpty() ? target : linked;
}

} // namespace

ReplacingWrite::ReplacingWrite(const QString& target) : m_target(finalTarget(target)) {}

ReplacingWrite::~ReplacingWrite()
{
    discard();
}

bool ReplacingWrite::open()
{
    // A second open() first removes the temporary file of the first, so one object never leaves
    // two behind.
    discard();
    const QFileInfo info(m_target);
    if (info.fileName().isEmpty())
        return false;
    // For "/d/a.txt" the candidates look like "/d/.a.txt.k3f9q2.tmp". Each is hidden and in the
    // target's own folder, so the rename in commit() stays on one file system.
    const QString stem = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.');
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate =
            stem + QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".tmp");
        // O_EXCL: never a file that is already there; 0666 less the umask, like any new file.
        const int fd =
            ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_temporary = candidate;
            return true;
        }
        // Only a name clash is worth another try. Any other error, such as a missing folder or no
        // permission, ends the attempt at once.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool ReplacingWrite::commit()
{
    if (m_temporary.isEmpty() || !ProtectedFileRefusal(m_target).isEmpty())
        return false;
    const QByteArray temporary = QFile::encodeName(m_temporary);
    const QByteArray target = QFile::encodeName(m_target);
    struct stat st
    {};
    // Only an existing target lends its mode bits. A new target keeps the mode the temporary file
    // was created with.
    if (::stat(target.constData(), &st) == 0)
        ::chmod(temporary.constData(), st.st_mode & 07777);
    if (::rename(temporary.constData(), target.constData()) != 0)
        return false;
    // The name is cleared only after the rename, so a failed commit leaves the temporary file for
    // discard() or the destructor to remove.
    m_temporary.clear();
    return true;
}

void ReplacingWrite::discard()
{
    if (m_temporary.isEmpty())
        return;
    QFile::remove(m_temporary);
    m_temporary.clear();
}

bool CopyFileReplacing(const QString& source, const QString& target)
{
    ReplacingWrite write(target);
    if (!write.open())
        return false;
    if (IsHeldDatabaseFile(source)) {
        if (!CopyLibraryFile(source, write.temporaryPath()))
            return false;
    } else {
        QFile in(source);
        QFile out(write.temporaryPath());
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        char buffer[1 << 16];
        for (;;) {
            const qint64 read = in.read(buffer, sizeof buffer);
            if (read < 0)
                return false;
            if (read == 0)
                break;
            if (out.write(buffer, read) != read)
                return false;
        }
        // The bytes reach the disk before the rename makes them the target's.
        if (!out.flush() || ::fsync(out.handle()) != 0)
            return false;
        out.close();
    }
    return write.commit();
}
