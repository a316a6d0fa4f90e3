#pragma once

#include <QList>
#include <QString>

// "column IN (1,2,3)": one condition for any number of ids, where a chain of ORs would run into
// SQLite's limit on the depth of an expression.
QString IdListCondition(const QString& column, const QList<int>& ids);
