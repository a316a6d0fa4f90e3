#pragma once

#include "ScriptedUserInteraction.h"
#include "propertyreaders/DocumentPropertyAccess.h"
#include "store/host/StoreHost.h"
#include "store/tables/LibraryContext.h"

#include <QDir>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <ostream>

// Readable QStrings in the failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// A store host for the browser's tests: options come from a table, and it asks through its
// scripted user, which records every question and message.
class BrowserTestHost : public DefaultStoreHost
{
public:
    BrowserTestHost() : DefaultStoreHost(&user) {}

    QVariant option(const QString& key, const QVariant& fallback) override
    {
        return options.contains(key) ? options.value(key) : fallback;
    }
    int ask(const QString& text, const QString& caption, Buttons buttons, Icon icon,
            QWidget* owner = nullptr) override
    {
        captions << caption;
        return DefaultStoreHost::ask(text, caption, buttons, icon, owner);
    }
    // "one <id>" or "several <n>" for each information dialog the store asks for.
    void showFileInformation(LibraryContext*, int fileId) override
    {
        information << QStringLiteral("one %1").arg(fileId);
    }
    void showMultipleFileInformation(LibraryContext*, const QList<int>& fileIds) override
    {
        information << QStringLiteral("several %1").arg(fileIds.size());
    }
    // A data folder of the test's own, so that no test touches the user's.
    QString dataFolder(const QString& sub = QString()) override
    {
        QString folder = m_data.path() + QStringLiteral("/Pellam Software/Pellam Document/");
        if (!sub.isEmpty())
            folder += sub.endsWith(QLatin1Char('/')) ? sub : sub + QLatin1Char('/');
        return QDir().mkpath(folder) ? folder : QString();
    }

    ScriptedUserInteraction user;
    QHash<QString, QVariant> options;
    int& answer = user.answer;
    QStringList& questions = user.questions;
    // The questions' captions.
    QStringList captions;
    QStringList& messages = user.messages;
    // The real document properties, for the libraries the tests open.
    DocumentPropertyAccess properties;

    // Gives a context this host and the document properties.
    void wire(LibraryContext& context)
    {
        context.host = this;
        context.properties = &properties;
    }
    QStringList information;

private:
    QTemporaryDir m_data;
};
