/*
 * Concatenates bound SQL pieces so that the values stay in the order of their placeholders, and
 * prints a piece for test messages.
 */
#include "store/query/BoundSql.h"

#include <ostream>

BoundSql& BoundSql::operator+=(const BoundSql& other)
{
    m_text += other.m_text;
    m_values.insert(m_values.end(), other.m_values.begin(), other.m_values.end());
    return *this;
}

BoundSql BoundSql::join(const QList<BoundSql>& pieces, const QString& separator)
{
    BoundSql joined;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // The separator is plain SQL and adds no values; none goes before the first piece.
        if (i > 0)
            joined.m_text += separator;
        joined += pieces[i];
    }
    return joined;
}

void PrintTo(const BoundSql& sql, std::ostream* out)
{
    *out << '"' << sql.text().toStdString() << '"';
    // A value that is neither number nor text prints nothing.
    for (const SqlValue& value : sql.values()) {
        if (const qint64* number = value.number())
            *out << " [" << *number << ']';
        else if (const QString* text = value.text())
            *out << " ['" << text->toStdString() << "']";
    }
}
