/*
 * Converts between FILETIME, Unix time and QDateTime, and formats stored times as text. Times
 * before 1601 clamp to tick 0, and conversions back round toward the past. The time of adding is a
 * local wall-clock reading relabelled as UTC. GetCurrentFileTime gets it through QDateTime, while
 * WallClock takes each instant's zone offset from the C library.
 */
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
    // Nanoseconds below 100 are dropped. A result before 1601 becomes 0 instead of wrapping in the
    // unsigned tick count.
    const qint64 ticks = seconds * 10000000LL + nanoseconds / 100;
    const qint64 sinceEpoch = ticks + qint64(kFileTimeUnixEpoch);
    return FileTimeFromTicks(sinceEpoch < 0 ? 0 : quint64(sinceEpoch));
}

qint64 FileTimeToUnixTime(const FILETIME& time)
{
    // For ticks = -1 the result is -((1 + 9999999) / 10000000) = -1, not 0.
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
    // The top bit is masked off, so the 64-bit tick count reads as a non-negative qint64 before
    // the epoch is subtracted.
    const qint64 ticks = qint64(FileTimeTicks(time) & 0x7FFFFFFFFFFFFFFFULL) - qint64(kFileTimeUnixEpoch);
    const qint64 ms = ticks >= 0 ? ticks / 10000 : -((-ticks + 9999) / 10000);
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

namespace {

// Floor division, as the calendar needs for times before 1970.
qint64 floorDivide(qint64 value, qint64 by)
{
    return value >= 0 ? value / by : -((-value + by - 1) / by);
}

struct CivilDate
{
    qint64 year;
    int month;
    int day;
};

// Days since 1970-01-01 to the proleptic Gregorian date, as QDate counts (H. Hinnant's
// days-to-civil).
CivilDate civilFromDays(qint64 days)
{
    days += 719468;
    const qint64 era = floorDivide(days, 146097);
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    // Months count from March here, so January and February take the following year in the return
    // below.
    const int month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

} // namespace

QString FileTimeStampText(const FILETIME& time)
{
    // The same instant FileTimeToDateTime reads, taken apart by hand: this runs four times for
    // every file added.
    const qint64 ticks = qint64(FileTimeTicks(time) & 0x7FFFFFFFFFFFFFFFULL) - qint64(kFileTimeUnixEpoch);
    // Ticks are turned into milliseconds, then seconds, each step rounding toward the past. This
    // keeps the second of day within 0..86399 even before 1970.
    const qint64 seconds = floorDivide(floorDivide(ticks, 10000), 1000);
    const qint64 days = floorDivide(seconds, 86400);
    const int secondOfDay = int(seconds - days * 86400);
    const CivilDate date = civilFromDays(days);
    // Years outside 1..9999 take the slower QDateTime route with the same printf format.
    if (date.year < 1 || date.year > 9999) {
        const QDateTime utc = FileTimeToDateTime(time);
        const QDate d = utc.date();
        const QTime t = utc.time();
        return QString::asprintf("%d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                                 t.minute(), t.second());
    }
    // The buffer holds the longest result: a four-digit year plus 15 characters of separators and
    // two-digit fields.
    char16_t text[19];
    auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char16_t(u'0' + value % 10);
    };
    const int year = int(date.year);
    const int yearDigits = year >= 1000 ? 4 : year >= 100 ? 3 : year >= 10 ? 2 : 1;
    put(0, year, yearDigits);
    int at = yearDigits;
    for (const int value :
         {date.month, date.day, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60}) {
        // Separators fall at fixed offsets after the year. For a four-digit year, '-' is at 4 and
        // 7, ' ' at 10, and ':' at 13 and 16.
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
    // Milliseconds are dropped and the local date and time are relabelled as UTC. For example,
    // 12:00:00.5 UTC in a UTC+8 zone is stored as 20:00:00 UTC.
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
    // When the C library cannot split the instant, the QDateTime conversion is used instead.
    if (!localtime_r(&seconds, &local))
        return LocalWallClockFileTime(QDateTime::fromSecsSinceEpoch(unixSeconds, QTimeZone::utc()));
    // The zone offset of that very instant is added. Unix 0 in a UTC+8 zone is stored as
    // 1970-01-01 08:00:00.
    return UnixTimeToFileTime(unixSeconds + local.tm_gmtoff);
}

bool WallClock::now(FILETIME& time) const
{
    struct timespec instant
    {};
    if (clock_gettime(CLOCK_REALTIME, &instant) != 0)
        return false;
    // Only whole seconds are used, like the zero milliseconds of GetCurrentFileTime.
    time = at(instant.tv_sec);
    return true;
}
