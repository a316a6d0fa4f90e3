#pragma once

#include <QString>

#include <initializer_list>
#include <vector>

// One value for FormatSql. A text is always escaped (its single quotes doubled) because every "%s"
// of the table statements sits between single quotes; Raw marks a piece of SQL that the program
// composed itself (a condition list) and that goes in as it is.
class SqlArg
{
public:
    SqlArg(int value) : m_kind(Number), m_number(value) {}
    SqlArg(quint32 value) : m_kind(Number), m_number(value) {}
    SqlArg(const QString& text);
    static SqlArg Raw(const QString& sql);

private:
    friend QString FormatSqlValues(const char* format, const SqlArg* first, const SqlArg* last);
    enum Kind
    {
        Number,
        Text
    };
    SqlArg() = default;

    Kind m_kind = Text;
    qint64 m_number = 0;
    QString m_text;
};

// A statement from a printf-like format: "%d" a signed and "%u" an unsigned 32-bit decimal, "%s" a
// text, "%%" a percent sign. The values are placed in one pass, so a value that itself contains
// "%" is never read as a placeholder. A format that does not fit its values throws
// CppSQLite3Exception, like any other statement the database cannot take.
QString FormatSql(const char* format, std::initializer_list<SqlArg> args);
// The same with values put together by the caller.
QString FormatSql(const char* format, const std::vector<SqlArg>& args);
