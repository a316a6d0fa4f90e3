#include "AppStoreHost.h"

#include "Prompt.h"
#include "Registry.h"

#ifdef PELLAM_HAVE_STOREUI
#include "DialogStoreProgress.h"
#endif
#ifdef PELLAM_HAVE_ORGANISE
#include "OrganiseDialogs.h"

#include <QApplication>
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

std::unique_ptr<IStoreProgress> AppStoreHost::beginActivity(const QString& caption)
{
#ifdef PELLAM_HAVE_STOREUI
    // A wait without an end to show and nothing to cancel: no bar, no percentage, no button.
    ProgressParams params;
    params.caption = caption;
    params.showCancel = false;
    params.showProgress = false;
    params.showPercent = false;
    params.animationHeight = 60;
    return std::make_unique<DialogStoreProgress>(params);
#else
    return DefaultStoreHost::beginActivity(caption);
#endif
}

void AppStoreHost::showFileInformation(LibraryContext* context, int fileId)
{
    showMultipleFileInformation(context, {fileId});
}

void AppStoreHost::showMultipleFileInformation(LibraryContext* context, const QList<int>& fileIds)
{
#ifdef PELLAM_HAVE_ORGANISE
    if (!context)
        return;
    DialogSeams seams = StandardDialogSeams(*this);
    ShowFileInformation(*context, fileIds, seams, QApplication::activeWindow());
#else
    DefaultStoreHost::showMultipleFileInformation(context, fileIds);
#endif
}
