#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// A small tmpfs over a folder, mounted in a mount namespace of this thread's own, so that nothing
// outside the test ever sees it, and unmounted again at the end. Needs root; mounted() is false
// (and the test skips) where the namespace or the mount is not allowed. The code under test must
// run on this thread: the other threads keep the namespace they had.
class SmallDisk
{
public:
    SmallDisk(const QString& folder, int kilobytes) : m_folder(QFile::encodeName(folder))
    {
        if (geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0)
            return;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    // Mounted again read-only: a folder nobody, root included, may write to.
    bool makeReadOnly()
    {
        return m_mounted &&
               ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};
