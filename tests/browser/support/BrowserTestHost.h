#pragma once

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

// A store host for the browser's tests: options come from a table, questions get a chosen
// answer and every question and message is recorded.
class BrowserTestHost : public DefaultStoreHost
{
public:
    QVariant option(const QString& key, const QVariant& fallback) override
    {
        return options.contains(key) ? options.value(key) : fallback;
    }
    int ask(const QString& text, const QString& caption, Buttons, Icon) override
    {
        questions << text;
        captions << caption;
        return answer;
    }
    void message(const QString& text, const QString&, Icon) override { messages << text; }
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

    QHash<QString, QVariant> options;
    int answer = Ok;
    QStringList questions;
    QStringList captions;
    QStringList messages;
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
