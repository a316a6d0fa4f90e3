#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// 100-ns ticks since 1601-01-01 in two 32-bit halves, the form of the library's time columns.
struct FILETIME
{
    quint32 dwLowDateTime = 0;
    quint32 dwHighDateTime = 0;

    friend bool operator==(const FILETIME&, const FILETIME&) = default;
};

// Ticks between 1601-01-01 and 1970-01-01.
constexpr quint64 kFileTimeUnixEpoch = 116444736000000000ULL;

quint64 FileTimeTicks(const FILETIME& time);
FILETIME FileTimeFromTicks(quint64 ticks);
FILETIME FileTimeFromHalves(quint32 high, quint32 low);

// Unix seconds and nanoseconds (UTC) to FILETIME and back; times before 1601 read as 0.
FILETIME UnixTimeToFileTime(qint64 seconds, qint64 nanoseconds = 0);
qint64 FileTimeToUnixTime(const FILETIME& time);
// A QDateTime's instant (UTC) as FILETIME; an invalid one gives 0.
FILETIME DateTimeToFileTime(const QDateTime& time);
// The FILETIME read as UTC.
QDateTime FileTimeToDateTime(const FILETIME& time);

// "%d-%02d-%02d %02d:%02d:%02d" of the stored value, without time-zone change.
QString FileTimeStampText(const FILETIME& time);

// The time of adding: the local wall-clock time (milliseconds 0) written as if it were UTC, which
// stored libraries rely on. False when the clock cannot be read.
bool GetCurrentFileTime(FILETIME& time);
// The same conversion for a given instant.
FILETIME LocalWallClockFileTime(const QDateTime& instant);

// The time of adding for one run over many files: the zone is looked up once, when the clock is
// made, and not again for every file. Gives what GetCurrentFileTime gives.
class WallClock
{
public:
    WallClock();
    bool now(FILETIME& time) const;
    // The local wall-clock time of a Unix instant (whole seconds), written as if it were UTC.
    FILETIME at(qint64 unixSeconds) const;
};
