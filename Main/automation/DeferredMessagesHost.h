#pragma once

#include "store/host/StoreHost.h"

#include <QList>

// Passes everything on to another host but keeps its messages, so that a caller on the bus gets
// its answer before a message box waits for the user; release() shows them from the event loop.
class DeferredMessagesHost : public DefaultStoreHost
{
public:
    explicit DeferredMessagesHost(IStoreHost& inner) : DefaultStoreHost(&inner), m_inner(inner) {}

    void message(const QString& text, const QString& caption, Icon icon, QWidget* owner = nullptr) override;
    QString dataFolder(const QString& sub = QString()) override;
    QVariant option(const QString& key, const QVariant& fallback) override;
    [[noreturn]] void fatalExit(int code) override;
    void showFileInformation(LibraryContext* context, int fileId) override;
    void showMultipleFileInformation(LibraryContext* context, const QList<int>& fileIds) override;

    // Hands the kept messages to the inner host once control is back in the event loop.
    void release();

private:
    struct Message
    {
        QString text;
        QString caption;
        Icon icon;
    };
    IStoreHost& m_inner;
    QList<Message> m_messages;
};
