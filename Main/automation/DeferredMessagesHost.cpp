/*
 * Wraps another store host, forwarding data folders, options, file-information views and fatal
 * exits to it, while message() only records each message. release() moves the recorded list out
 * and posts it to the event loop. From there each message reaches the inner host in the order it
 * was recorded.
 */
#include "automation/DeferredMessagesHost.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>
#include <utility>

void DeferredMessagesHost::message(const QString& text, const QString& caption, Icon icon, QWidget*)
{
    m_messages.append({text, caption, icon});
}

QString DeferredMessagesHost::dataFolder(const QString& sub)
{
    return m_inner.dataFolder(sub);
}

QVariant DeferredMessagesHost::option(const QString& key, const QVariant& fallback)
{
    return m_inner.option(key, fallback);
}

void DeferredMessagesHost::fatalExit(int code)
{
    m_inner.fatalExit(code);
    std::abort(); // the inner host never returns either
}

void DeferredMessagesHost::showFileInformation(LibraryContext* context, int fileId)
{
    m_inner.showFileInformation(context, fileId);
}

void DeferredMessagesHost::showMultipleFileInformation(LibraryContext* context, const QList<int>& fileIds)
{
    m_inner.showMultipleFileInformation(context, fileIds);
}

void DeferredMessagesHost::release()
{
    if (m_messages.isEmpty())
        return;
    IStoreHost* inner = &m_inner;
    // std::exchange empties m_messages, so a second release posts only messages recorded since the
    // first; the inner host is held by pointer and must still exist when the event loop runs the
    // lambda.
    QTimer::singleShot(0, QCoreApplication::instance(), [inner, messages = std::exchange(m_messages, {})] {
        for (const Message& m : messages)
            inner->message(m.text, m.caption, m.icon);
    });
}
