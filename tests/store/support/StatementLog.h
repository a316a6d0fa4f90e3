#pragma once

#include <QString>
#include <QStringList>

#include <sqlite3.h>

// The texts of the statements a connection runs, as they were prepared (before values are bound),
// for as long as the object lives.
class StatementLog
{
public:
    explicit StatementLog(sqlite3* db) : m_db(db)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementLog::record, this);
    }
    ~StatementLog() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    // The statements whose text holds the piece.
    QStringList containing(const QString& piece) const
    {
        QStringList found;
        for (const QString& text : m_texts) {
            if (text.contains(piece))
                found << text.left(200);
        }
        return found;
    }
    // The same, each text whole.
    QStringList wholeContaining(const QString& piece) const
    {
        QStringList found;
        for (const QString& text : m_texts) {
            if (text.contains(piece))
                found << text;
        }
        return found;
    }
    qsizetype count() const { return m_texts.size(); }

private:
    static int record(unsigned, void* self, void* statement, void*)
    {
        if (const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement)))
            static_cast<StatementLog*>(self)->m_texts << QString::fromUtf8(text);
        return 0;
    }

    sqlite3* m_db;
    QStringList m_texts;
};
