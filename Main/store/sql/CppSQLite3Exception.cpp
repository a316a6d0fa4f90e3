/*
 * Builds the database layer's error value. The code is kept as given, and the message is fixed at
 * construction as the code's name, the number in brackets and the text. For example, code 5 with
 * the text "database is locked" gives "SQLITE_BUSY[5]: database is locked".
 */
#include "store/sql/CppSQLite3Exception.h"

#include <array>

CppSQLite3Exception::CppSQLite3Exception(int code, const QString& text)
    : m_code(code), m_message(errorCodeAsString(code) + QLatin1Char('[') + QString::number(code) +
                              QStringLiteral("]: ") + text)
{}

CppSQLite3Exception::CppSQLite3Exception(int code, const char16_t* text)
    : CppSQLite3Exception(code, text ? QString::fromUtf16(text) : QString())
{}

CppSQLite3Exception::~CppSQLite3Exception() = default;

QString CppSQLite3Exception::errorCodeAsString(int code)
{
    static constexpr std::array<const char*, 26> names = {
        "SQLITE_OK",       "SQLITE_ERROR",   "SQLITE_INTERNAL", "SQLITE_PERM",     "SQLITE_ABORT",
        "SQLITE_BUSY",     "SQLITE_LOCKED",  "SQLITE_NOMEM",    "SQLITE_READONLY", "SQLITE_INTERRUPT",
        "SQLITE_IOERR",    "SQLITE_CORRUPT", "SQLITE_NOTFOUND", "SQLITE_FULL",     "SQLITE_CANTOPEN",
        "SQLITE_PROTOCOL", "SQLITE_EMPTY",   "SQLITE_SCHEMA",   "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
        "SQLITE_MISMATCH", "SQLITE_MISUSE",  "SQLITE_NOLFS",    "SQLITE_AUTH",     "SQLITE_FORMAT",
        "SQLITE_RANGE"};
    // Codes 0 to 25 index the table directly. Any negative code, and any code of 26 or more other
    // than 100, 101 and kWrapperError, gives UNKNOWN_ERROR.
    if (code >= 0 && code < int(names.size()))
        return QString::fromLatin1(names[std::size_t(code)]);
    switch (code) {
    case 100:
        return QStringLiteral("SQLITE_ROW");
    case 101:
        return QStringLiteral("SQLITE_DONE");
    case kWrapperError:
        return QStringLiteral("CPPSQLITE_ERROR");
    default:
        return QStringLiteral("UNKNOWN_ERROR");
    }
}
