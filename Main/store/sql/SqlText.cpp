/*
 * Doubles each single quote, so it's becomes it''s.
 */
#include "store/sql/SqlText.h"

QString EscapeQuotes(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return escaped;
}
