#pragma once

#include "store/query/BoundSql.h"

#include <QList>
#include <QString>
#include <QStringList>

// Composes the file list's SELECT statement from pieces that several panes contribute. Each list
// keeps the order of first insertion and holds each exact text (letter case significant) once; a
// condition carries the values of its placeholders, and one with other values is another condition.
class CSelectBuilder
{
public:
    void AddColumn(const QString& column);
    void AddTable(const QString& table);
    void AddCondition(const BoundSql& condition);
    // Conditions joined after the others; nothing in the program fills them today.
    void AddFurtherCondition(const BoundSql& condition);
    void AddGroupBy(const QString& term);
    void AddOrderBy(const QString& term);
    // Trailing terms, written without a keyword ("limit 5").
    void AddLimit(const QString& term);
    void Clear();

    // "select <columns or *> from <tables> [where ...] [group by ...] [order by ...] [trailing] ;"
    // with the conditions' values, empty without a table. Blank entries are left out, so that no
    // list reads "where  ;".
    BoundSql Build() const;

    const QStringList& columns() const { return m_columns; }
    const QStringList& tables() const { return m_tables; }
    const QList<BoundSql>& conditions() const { return m_conditions; }
    const QList<BoundSql>& furtherConditions() const { return m_furtherConditions; }
    const QStringList& groupBy() const { return m_groupBy; }
    const QStringList& orderBy() const { return m_orderBy; }
    const QStringList& limits() const { return m_limits; }

private:
    QStringList m_columns;
    QStringList m_tables;
    QList<BoundSql> m_conditions;
    QList<BoundSql> m_furtherConditions;
    QStringList m_groupBy;
    QStringList m_orderBy;
    QStringList m_limits;
};
