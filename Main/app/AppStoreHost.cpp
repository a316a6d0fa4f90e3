#include "app/AppStoreHost.h"

#include "options/Registry.h"

#include "organise/OrganiseDialogs.h"

#include <QApplication>
#include <QTimer>

QVariant AppStoreHost::option(const QString& key, const QVariant& fallback)
{
    return CRegistry::GetProfileValue(QStringLiteral("Options"), key, fallback);
}

void AppStoreHost::showFileInformation(LibraryContext* context, int fileId)
{
    showMultipleFileInformation(context, {fileId});
}

void AppStoreHost::showMultipleFileInformation(LibraryContext* context, const QList<int>& fileIds)
{
    if (!context || fileIds.isEmpty())
        return;
    if (m_pendingInformation.empty() || m_pendingInformation.back().context != context)
        m_pendingInformation.push_back({context, {}});
    QList<int>& gathered = m_pendingInformation.back().fileIds;
    for (int id : fileIds) {
        if (!gathered.contains(id))
            gathered << id;
    }
    scheduleInformation();
}

void AppStoreHost::scheduleInformation()
{
    if (m_informationOpen || m_informationScheduled || m_pendingInformation.empty())
        return;
    m_informationScheduled = true;
    // Runs once the intake has returned, so a caller waiting on the import (an automation client,
    // a drop) gets its answer before the user is asked to complete the files' information.
    QTimer::singleShot(0, qApp, [this] { showNextInformation(); });
}

void AppStoreHost::showNextInformation()
{
    m_informationScheduled = false;
    if (m_informationOpen)
        return;
    while (!m_pendingInformation.empty()) {
        const PendingInformation pending = std::move(m_pendingInformation.front());
        m_pendingInformation.pop_front();
        QWidget* parent = QApplication::activeWindow();
        if (m_information.window) {
            parent = m_information.window(pending.context);
            if (!parent)
                continue; // the library's window closed meanwhile, and its context with it
        }
        DialogSeams seams = StandardDialogSeams(*this);
        if (m_information.fileChanged)
            seams.fileChanged = m_information.fileChanged;
        m_informationOpen = true;
        ShowFileInformation(*pending.context, pending.fileIds, seams, parent);
        m_informationOpen = false;
        if (m_information.ended)
            m_information.ended(pending.context);
        break;
    }
    // The next batch waits for the event loop, so a program told to quit while the dialog was
    // open opens no other.
    scheduleInformation();
}
