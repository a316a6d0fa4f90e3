#include "store/tables/SelectBuilder.h"

namespace {

void addOnce(QStringList& list, const QString& text)
{
    if (!list.contains(text, Qt::CaseSensitive))
        list.append(text);
}

QStringList nonBlank(const QStringList& list)
{
    QStringList kept;
    for (const QString& text : list) {
        if (!text.trimmed().isEmpty())
            kept.append(text);
    }
    return kept;
}

// Each entry followed by the separator when another follows, and by " " after the last.
QString joined(const QStringList& list, const QString& separator)
{
    return list.join(separator) + QLatin1Char(' ');
}

} // namespace

void CSelectBuilder::AddColumn(const QString& column)
{
    addOnce(m_columns, column);
}

void CSelectBuilder::AddTable(const QString& table)
{
    addOnce(m_tables, table);
}

void CSelectBuilder::AddCondition(const QString& condition)
{
    addOnce(m_conditions, condition);
}

void CSelectBuilder::AddFurtherCondition(const QString& condition)
{
    addOnce(m_furtherConditions, condition);
}

void CSelectBuilder::AddGroupBy(const QString& term)
{
    addOnce(m_groupBy, term);
}

void CSelectBuilder::AddOrderBy(const QString& term)
{
    addOnce(m_orderBy, term);
}

void CSelectBuilder::AddLimit(const QString& term)
{
    addOnce(m_limits, term);
}

void CSelectBuilder::Clear()
{
    for (QStringList* list :
         {&m_columns, &m_tables, &m_conditions, &m_furtherConditions, &m_groupBy, &m_orderBy, &m_limits})
        list->clear();
}

QString CSelectBuilder::Build() const
{
    const QString comma = QStringLiteral(", ");
    const QString conjunction = QStringLiteral(" and ");

    const QStringList tables = nonBlank(m_tables);
    if (tables.isEmpty())
        return QString();
    const QStringList columns = nonBlank(m_columns);
    const QStringList conditions = nonBlank(m_conditions);
    const QStringList further = nonBlank(m_furtherConditions);
    const QStringList groupBy = nonBlank(m_groupBy);
    const QStringList orderBy = nonBlank(m_orderBy);
    const QStringList limits = nonBlank(m_limits);

    QString sql = QStringLiteral("select ");
    sql += columns.isEmpty() ? QStringLiteral("* ") : joined(columns, comma);
    sql += QStringLiteral("from ") + joined(tables, comma);
    if (!conditions.isEmpty())
        sql += QStringLiteral("where ") + joined(conditions, conjunction);
    if (!further.isEmpty()) {
        sql += conditions.isEmpty() ? QStringLiteral("where ") : conjunction;
        sql += joined(further, conjunction);
    }
    if (!groupBy.isEmpty())
        sql += QStringLiteral("group by ") + joined(groupBy, comma);
    if (!orderBy.isEmpty())
        sql += QStringLiteral("order by ") + joined(orderBy, comma);
    if (!limits.isEmpty())
        sql += joined(limits, comma);
    sql += QLatin1Char(';');
    return sql;
}
