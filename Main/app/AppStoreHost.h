#pragma once

#include "store/host/StoreHost.h"

#include <deque>
#include <functional>

class QWidget;

// The main program's store host: it asks through the program's user interaction, reads options
// from the profile's "Options" and opens the information dialogs after an import. The data
// folder and the fatal exit are the default host's.
class AppStoreHost : public DefaultStoreHost
{
public:
    explicit AppStoreHost(IUserInteraction& user) : DefaultStoreHost(&user) {}

    QVariant option(const QString& key, const QVariant& fallback) override;
    // At most one information dialog is open: files added while one is open (a burst of automation
    // calls, each adding one file) are gathered and shown together, library by library, once it
    // has closed.
    void showFileInformation(LibraryContext* context, int fileId) override;
    void showMultipleFileInformation(LibraryContext* context, const QList<int>& fileIds) override;

    // Where the information dialogs after an import meet the library windows.
    struct InformationHooks
    {
        // The window of the library of context, or null once it closed: then no dialog opens.
        std::function<QWidget*(LibraryContext* context)> window;
        // The dialog ended: the library's window shows the added files as they are now.
        std::function<void(LibraryContext* context)> ended;
        // A library entry changed (the assistant's "refresh file").
        std::function<void(int fileId)> fileChanged;
    };
    void setInformationHooks(InformationHooks hooks) { m_information = std::move(hooks); }

private:
    struct PendingInformation
    {
        LibraryContext* context;
        QList<int> fileIds;
    };
    void scheduleInformation();
    void showNextInformation();

    InformationHooks m_information;
    std::deque<PendingInformation> m_pendingInformation;
    bool m_informationOpen = false;
    bool m_informationScheduled = false;
};
