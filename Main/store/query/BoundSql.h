#pragma once

#include <QList>
#include <QString>

#include <iosfwd>
#include <utility>
#include <variant>
#include <vector>

// One value for a "?" placeholder: a number or a text.
class SqlValue
{
public:
    SqlValue(int value) : m_value(qint64(value)) {}
    SqlValue(quint32 value) : m_value(qint64(value)) {}
    SqlValue(qint64 value) : m_value(value) {}
    SqlValue(const QString& text) : m_value(text) {}

    const qint64* number() const { return std::get_if<qint64>(&m_value); }
    const QString* text() const { return std::get_if<QString>(&m_value); }

    friend bool operator==(const SqlValue&, const SqlValue&) = default;

private:
    std::variant<qint64, QString> m_value;
};

// A piece of SQL with "?" placeholders and the values bound to them, in the order of the
// placeholders, so that a value from outside the program reaches SQL only as a value. Pieces put
// together keep their values in the order of their texts. A plain text converts implicitly: it is
// SQL that the program wrote itself and carries no values.
class BoundSql
{
public:
    BoundSql() = default;
    BoundSql(const QString& text) : m_text(text) {}
    BoundSql(const char* text) : m_text(QString::fromUtf8(text)) {}
    BoundSql(const QString& text, std::vector<SqlValue> values) : m_text(text), m_values(std::move(values)) {}

    const QString& text() const { return m_text; }
    const std::vector<SqlValue>& values() const { return m_values; }
    bool isEmpty() const { return m_text.isEmpty(); }

    BoundSql& operator+=(const BoundSql& other);
    friend BoundSql operator+(BoundSql left, const BoundSql& right) { return left += right; }
    friend bool operator==(const BoundSql&, const BoundSql&) = default;

    // The pieces with the separator between them; empty for no pieces.
    static BoundSql join(const QList<BoundSql>& pieces, const QString& separator);

private:
    QString m_text;
    std::vector<SqlValue> m_values;
};

// For test messages: the text, then the values.
void PrintTo(const BoundSql& sql, std::ostream* out);
