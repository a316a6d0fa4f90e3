#pragma once

#include "store/host/StoreError.h"

#include <QString>

// The one error value of the database layer, thrown by value.
class CppSQLite3Exception : public StoreError
{
public:
    // Code of the errors the wrapper detects itself.
    static constexpr int kWrapperError = 1000;

    // A null text counts as empty.
    CppSQLite3Exception(int code, const QString& text);
    CppSQLite3Exception(int code, const char16_t* text);
    CppSQLite3Exception(const CppSQLite3Exception&) = default;
    CppSQLite3Exception& operator=(const CppSQLite3Exception&) = default;
    ~CppSQLite3Exception() override;

    int errorCode() const override { return m_code; }
    // "<code name>[<code>]: <text>".
    const QString& errorMessage() const override { return m_message; }

    // "SQLITE_OK" .. "SQLITE_RANGE", "SQLITE_ROW", "SQLITE_DONE", "CPPSQLITE_ERROR" or "UNKNOWN_ERROR".
    static QString errorCodeAsString(int code);

private:
    int m_code;
    QString m_message;
};
