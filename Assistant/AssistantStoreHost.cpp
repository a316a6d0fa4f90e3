/*
 * Maps the store's host calls onto the assistant: messages become log lines, folders come from the
 * assistant's data folder, and a fatal exit becomes an exception.
 */
#include "Assistant/AssistantStoreHost.h"

#include "Assistant/AssistantDataFolder.h"
#include "Assistant/AssistantLogging.h"

#include <QDebug>

void AssistantStoreHost::message(const QString& text, const QString& caption, Icon, QWidget*)
{
    qCWarning(lcAssistant).noquote() << caption << text;
}

QString AssistantStoreHost::dataFolder(const QString& sub)
{
    return AssistantDataFolder(sub);
}

void AssistantStoreHost::fatalExit(int code)
{
    throw AssistantFatalError{code};
}
