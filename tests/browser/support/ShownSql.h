#pragma once

#include "store/query/BoundSql.h"

#include <QString>

// The statement as it would read with its values written in as SQL literals (texts quoted, their
// quotes doubled), so that a test can compare it with the whole statement it expects. Only for
// comparing: the program runs the text with the values bound.
inline QString ShownSql(const BoundSql& sql)
{
    QString shown;
    bool quoted = false;
    std::size_t next = 0;
    for (const QChar c : sql.text()) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (c != QLatin1Char('?') || quoted || next >= sql.values().size()) {
            shown += c;
            continue;
        }
        const SqlValue& value = sql.values()[next++];
        if (const qint64* number = value.number())
            shown += QString::number(*number);
        else if (const QString* text = value.text())
            shown += QLatin1Char('\'') + QString(*text).replace(QLatin1Char('\''), QStringLiteral("''")) +
                     QLatin1Char('\'');
    }
    return shown;
}
