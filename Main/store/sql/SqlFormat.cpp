/*
 * Fills printf-like SQL formats with typed values in one left-to-right scan. Each placeholder is
 * checked against the kind of its value, and the placeholders and values must match in number.
 * Text values are quote-escaped when the SqlArg is built; Raw ones are not.
 */
#include "store/sql/SqlFormat.h"

#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlText.h"

SqlArg::SqlArg(const QString& text) : m_kind(Text), m_text(EscapeQuotes(text)) {}

// The default constructor leaves the kind Text, so a Raw value fills "%s" without escaping.
SqlArg SqlArg::Raw(const QString& sql)
{
    SqlArg arg;
    arg.m_text = sql;
    return arg;
}

QString FormatSqlValues(const char* format, const SqlArg* first, const SqlArg* last)
{
    const QString pattern = QString::fromUtf8(format);
    QString out;
    out.reserve(pattern.size() + 16 * int(last - first));
    const SqlArg* next = first;
    // Every mismatch ends in the same exception, which names the whole format.
    auto fail = [&]() {
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError,
                                  QStringLiteral("Statement does not fit its values: ") + pattern);
    };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        // A lone "%" at the end of the format is malformed.
        if (++i >= pattern.size())
            fail();
        const QChar kind = pattern.at(i);
        if (kind == QLatin1Char('%')) {
            out += kind;
            continue;
        }
        if (next == last)
            fail();
        const SqlArg& arg = *next++;
        const bool number = arg.m_kind == SqlArg::Number;
        // Numbers are kept as qint64, and each placeholder casts them. "%u" on the int -1 prints
        // 4294967295, and "%d" on the quint32 4294967295 prints -1.
        if (kind == QLatin1Char('d') && number)
            out += QString::number(qint32(arg.m_number));
        else if (kind == QLatin1Char('u') && number)
            out += QString::number(quint32(arg.m_number));
        else if (kind == QLatin1Char('s') && !number)
            out += arg.m_text;
        else
            fail();
    }
    // Values left over after the format ends also throw.
    if (next != last)
        fail();
    return out;
}

QString FormatSql(const char* format, std::initializer_list<SqlArg> args)
{
    return FormatSqlValues(format, args.begin(), args.end());
}

QString FormatSql(const char* format, const std::vector<SqlArg>& args)
{
    return FormatSqlValues(format, args.data(), args.data() + args.size());
}
