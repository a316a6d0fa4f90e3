#include "store/files/FileTime.h"

#include <QTimeZone>

#include <ctime>

quint64 FileTimeTicks(const FILETIME& time)
{
    return (quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME FileTimeFromTicks(quint64 ticks)
{
    return FILETIME{quint32(ticks & 0xFFFFFFFFu), quint32(ticks >> 32)};
}

FILETIME FileTimeFromHalves(quint32 high, quint32 low)
{
    return FILETIME{low, high};
}

FILETIME UnixTimeToFileTime(qint64 seconds, qint64 nanoseconds)
{
    const qint64 ticks = seconds * 10000000LL + nanoseconds / 100;
    const qint64 sinceEpoch = ticks + qint64(kFileTimeUnixEpoch);
    return FileTimeFromTicks(sinceEpoch < 0 ? 0 : quint64(sinceEpoch));
}

qint64 FileTimeToUnixTime(const FILETIME& time)
{
    const qint64 ticks = qint64(FileTimeTicks(time)) - qint64(kFileTimeUnixEpoch);
    // Floor, so that times before 1970 round down like the seconds of a file system.
    return ticks >= 0 ? ticks / 10000000LL : -((-ticks + 9999999LL) / 10000000LL);
}

FILETIME DateTimeToFileTime(const QDateTime& time)
{
    if (!time.isValid())
        return FILETIME{};
    const qint64 ms = time.toMSecsSinceEpoch();
    const qint64 sinceEpoch = ms * 10000LL + qint64(kFileTimeUnixEpoch);
    return FileTimeFromTicks(sinceEpoch < 0 ? 0 : quint64(sinceEpoch));
}

QDateTime FileTimeToDateTime(const FILETIME& time)
{
    const qint64 ticks = qint64(FileTimeTicks(time) & 0x7FFFFFFFFFFFFFFFULL) - qint64(kFileTimeUnixEpoch);
    const qint64 ms = ticks >= 0 ? ticks / 10000 : -((-ticks + 9999) / 10000);
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

QString FileTimeStampText(const FILETIME& time)
{
    const QDateTime utc = FileTimeToDateTime(time);
    const QDate d = utc.date();
    const QTime t = utc.time();
    if (!utc.isValid() || d.year() < 1 || d.year() > 9999)
        return QString::asprintf("%d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                                 t.minute(), t.second());
    // Written by hand: this runs four times for every file added.
    char16_t text[19];
    auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char16_t(u'0' + value % 10);
    };
    const int year = d.year();
    const int yearDigits = year >= 1000 ? 4 : year >= 100 ? 3 : year >= 10 ? 2 : 1;
    put(0, year, yearDigits);
    int at = yearDigits;
    for (const int value : {d.month(), d.day(), t.hour(), t.minute(), t.second()}) {
        text[at] = at == yearDigits + 6 ? u' ' : at > yearDigits + 6 ? u':' : u'-';
        put(at + 1, value, 2);
        at += 3;
    }
    return QString(reinterpret_cast<const QChar*>(text), at);
}

FILETIME LocalWallClockFileTime(const QDateTime& instant)
{
    const QDateTime local = instant.toLocalTime();
    const QTime t = local.time();
    const QDateTime asUtc(local.date(), QTime(t.hour(), t.minute(), t.second()), QTimeZone::utc());
    return DateTimeToFileTime(asUtc);
}

bool GetCurrentFileTime(FILETIME& time)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (!now.isValid())
        return false;
    time = LocalWallClockFileTime(now);
    return true;
}

WallClock::WallClock()
{
    // What Qt's local time does before every conversion; localtime_r below does not.
    tzset();
}

FILETIME WallClock::at(qint64 unixSeconds) const
{
    const time_t seconds = time_t(unixSeconds);
    struct tm local
    {};
    if (!localtime_r(&seconds, &local))
        return LocalWallClockFileTime(QDateTime::fromSecsSinceEpoch(unixSeconds, QTimeZone::utc()));
    return UnixTimeToFileTime(unixSeconds + local.tm_gmtoff);
}

bool WallClock::now(FILETIME& time) const
{
    struct timespec instant
    {};
    if (clock_gettime(CLOCK_REALTIME, &instant) != 0)
        return false;
    time = at(instant.tv_sec);
    return true;
}
