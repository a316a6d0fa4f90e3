#include "AppStoreHost.h"

#include "Prompt.h"
#include "Registry.h"

#include "store/ui/DialogStoreProgress.h"

std::unique_ptr<IStoreProgress> AppStoreHost::beginProgress(const QString& caption, int maximum)
{
    return std::make_unique<DialogStoreProgress>(caption, maximum);
}

int AppStoreHost::ask(const QString& text, const QString& caption, Buttons buttons, Icon icon)
{
    return Prompt::ask(text, caption, buttons, icon);
}

void AppStoreHost::message(const QString& text, const QString& caption, Icon icon)
{
    Prompt::message(text, caption, icon);
}

QVariant AppStoreHost::option(const QString& key, const QVariant& fallback)
{
    return CRegistry::GetProfileValue(QStringLiteral("Options"), key, fallback);
}
