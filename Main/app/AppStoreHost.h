#pragma once

#include "store/host/StoreHost.h"

#include <deque>
#include <functional>

class QDialog;
class QWidget;

// The main program's store host: questions and messages through the prompt helper, progress in
// the progress dialog, options from the profile's "Options". The data folder and the fatal exit
// are the default host's; so is the silent progress of a build without the store's dialogs.
class AppStoreHost : public DefaultStoreHost
{
public:
    std::unique_ptr<IStoreProgress> beginProgress(const QString& caption, int maximum) override;
    int ask(const QString& text, const QString& caption, Buttons buttons, Icon icon) override;
    void message(const QString& text, const QString& caption, Icon icon) override;
    QVariant option(const QString& key, const QVariant& fallback) override;
    std::unique_ptr<IStoreProgress> beginActivity(const QString& caption) override;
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
        // Runs the dialog; exec() without it.
        std::function<int(QDialog& dialog)> run;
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
