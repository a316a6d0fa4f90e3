/*
 * Keeps each key logged once under a mutex; the lock is released before writing to the log, so
 * logging never blocks other reporters.
 */
#include "Assistant/ScanEnvironment.h"
#include "Assistant/AssistantLogging.h"

#include <QDebug>

bool FailureLog::report(const QString& key, const QString& text)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_reported.contains(key))
            return false;
        m_reported.insert(key);
    }
    qCWarning(lcAssistant).noquote() << text;
    return true;
}

void FailureLog::clear(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    m_reported.remove(key);
}
