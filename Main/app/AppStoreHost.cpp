#include "AppStoreHost.h"

#include "Prompt.h"
#include "Registry.h"

#include "OrganiseDialogs.h"
#include "store/ui/DialogStoreProgress.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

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

std::unique_ptr<IStoreProgress> AppStoreHost::beginActivity(const QString& caption)
{
    // A wait without an end to show and nothing to cancel: no bar, no percentage, no button.
    ProgressParams params;
    params.caption = caption;
    params.showCancel = false;
    params.showProgress = false;
    params.showPercent = false;
    params.animationHeight = 60;
    return std::make_unique<DialogStoreProgress>(params);
}

void AppStoreHost::showFileInformation(LibraryContext* context, int fileId)
{
    showMultipleFileInformation(context, {fileId});
}

void AppStoreHost::showMultipleFileInformation(LibraryContext* context, const QList<int>& fileIds)
{
    if (!context || fileIds.isEmpty())
        return;
    // Runs once the intake has returned, so a caller waiting on the import (an automation client,
    // a drop) gets its answer before the user is asked to complete the files' information.
    QTimer::singleShot(0, qApp, [this, context, fileIds] {
        QWidget* parent = QApplication::activeWindow();
        if (m_information.window) {
            parent = m_information.window(context);
            if (!parent)
                return; // the library's window closed meanwhile, and its context with it
        }
        DialogSeams seams = StandardDialogSeams(*this);
        if (m_information.run)
            seams.run = m_information.run;
        if (m_information.fileChanged)
            seams.fileChanged = m_information.fileChanged;
        ShowFileInformation(*context, fileIds, seams, parent);
        if (m_information.ended)
            m_information.ended(context);
    });
}
