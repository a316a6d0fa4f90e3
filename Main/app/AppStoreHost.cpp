#include "AppStoreHost.h"

#include "Prompt.h"
#include "Registry.h"

#ifdef PELLAM_HAVE_STOREUI
#include "store/ui/DialogStoreProgress.h"
#endif

std::unique_ptr<IStoreProgress> AppStoreHost::beginProgress(const QString& caption, int maximum)
{
#ifdef PELLAM_HAVE_STOREUI
    return std::make_unique<DialogStoreProgress>(caption, maximum);
#else
    return DefaultStoreHost::beginProgress(caption, maximum);
#endif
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
