#include "store/tables/SelectBuilder.h"

namespace {

void addOnce(QStringList& list, const QString& text)
{
    if (!list.contains(text, Qt::CaseSensitive))
        list.append(text);
}

void addOnce(QList<BoundSql>& list, const BoundSql& condition)
{
    if (!list.contains(condition))
        list.append(condition);
}

const QString& textOf(const QString& text)
{
    return text;
}

const QString& textOf(const BoundSql& sql)
{
    return sql.text();
}

template <typename List> List nonBlank(const List& list)
{
    List kept;
    for (const auto& entry : list) {
        if (!textOf(entry).trimmed().isEmpty())
            kept.append(entry);
    }
    return kept;
}

// Each entry followed by the separator when another follows, and by " " after the last.
QString joined(const QStringList& list, const QString& separator)
{
    return list.join(separator) + QLatin1Char(' ');
}

BoundSql joined(const QList<BoundSql>& list, const QString& separator)
{
    return BoundSql::join(list, separator) + QStringLiteral(" ");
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

void CSelectBuilder::AddCondition(const BoundSql& condition)
{
    addOnce(m_conditions, condition);
}

void CSelectBuilder::AddFurtherCondition(const BoundSql& condition)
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
    for (QStringList* list : {&m_columns, &m_tables, &m_groupBy, &m_orderBy, &m_limits})
        list->clear();
    m_conditions.clear();
    m_furtherConditions.clear();
}

BoundSql CSelectBuilder::Build() const
{
    const QString comma = QStringLiteral(", ");
    const QString conjunction = QStringLiteral(" and ");

    const QStringList tables = nonBlank(m_tables);
    if (tables.isEmpty())
        return BoundSql();
    const QStringList columns = nonBlank(m_columns);
    const QList<BoundSql> conditions = nonBlank(m_conditions);
    const QList<BoundSql> further = nonBlank(m_furtherConditions);
    const QStringList groupBy = nonBlank(m_groupBy);
    const QStringList orderBy = nonBlank(m_orderBy);
    const QStringList limits = nonBlank(m_limits);

    BoundSql sql = QStringLiteral("select ");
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
    sql += QStringLiteral(";");
    return sql;
}
