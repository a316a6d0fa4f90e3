/*
 * Builds "column IN (...)" from integer ids, so idFile with 4 and 9 gives "idFile IN (4,9)".
 */
#include "store/sql/IDListSql.h"

#include <QStringList>

QString IdListCondition(const QString& column, const QList<int>& ids)
{
    QStringList numbers;
    numbers.reserve(ids.size());
    for (int id : ids)
        numbers << QString::number(id);
    return column + QStringLiteral(" IN (") + numbers.join(QLatin1Char(',')) + QLatin1Char(')');
}
