/*
 * Tells a write that failed because of a full disk or a used-up quota apart from other failures,
 * and words it for the user.
 */
#include "store/files/DiskFull.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>

#include <sys/statvfs.h>

bool IsDiskFullError(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

QString DiskFullMessage(const QString& folder)
{
    return QCoreApplication::translate("DiskFull",
                                       "磁盘已满：文件夹 %1 所在的磁盘没有剩余空间（或已用完配额）")
        .arg(folder);
}

QString WriteFailureMessage(int error, const QString& folder, const QString& otherwise)
{
    return IsDiskFullError(error) ? DiskFullMessage(folder) : otherwise;
}

QString CopyFailureMessage(const QString& folder, qint64 size, const QString& otherwise)
{
    struct statvfs disk
    {};
    // A folder that cannot be queried gives the caller's message unchanged.
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return otherwise;
    // This is the space free to this user. For 1000 blocks of 4096 bytes, room is 4,096,000, so a
    // failed 5,000,000-byte copy is reported as a full disk.
    const qint64 room = qint64(disk.f_bavail) * qint64(disk.f_frsize);
    return room < size ? DiskFullMessage(folder) : otherwise;
}
