#pragma once

#include "automation/AutomationHandler.h"

#include "pdf/conversion/ConversionTarget.h"

#include <QObject>

#include <functional>

class CConvertToPDFDlg;
class IStoreHost;
class QWidget;
struct RepositoryInfo;

// The automation methods as the main program runs them, over hooks into the application that
// the program fills in (each hook may stay empty: it then does nothing or finds nothing).
class AutomationActions : public IAutomationHandler
{
public:
    struct Hooks
    {
        // The default library recorded in the global settings database; empty when none.
        std::function<QString()> defaultLibraryPath;
        // Opens the library in its window (nothing when it is open already).
        std::function<void(const QString& path)> openLibrary;
        // The repository target of the open library's view, null when it is not open.
        std::function<RepositoryInfo*(const QString& path)> findOpenLibrary;
        std::function<void()> showMainWindow;
        std::function<void()> resetSearchBox;
        // The active library window's library; invalid when none is active.
        std::function<ConversionTarget()> activeLibrary;
        std::function<QWidget*()> dialogParent;
        // Shows the conversion dialog without waiting (open() by default); tests drive it.
        std::function<void(CConvertToPDFDlg& dialog)> presentDialog;
    };

    // host is borrowed and must outlive the actions.
    AutomationActions(Hooks hooks, IStoreHost& host);

    Hooks& hooks() { return m_hooks; }

    // Opens the default library when one is recorded and shows the main window; done(0).
    void show(Done done) override;
    // Adds the file, or every file of the folder and its sub-folders as the folder import gathers
    // them, to the default library when that library is open; done(number added). A path that is
    // not absolute adds nothing. While an intake runs, the call waits for its end.
    void addFile(const QString& path, Done done) override;
    // Runs the conversion dialog on the absolute paths; done(0) once it closed (at once when no
    // library window is active, after the message).
    void convertToPdf(const QStringList& paths, Done done) override;

private:
    Hooks m_hooks;
    IStoreHost& m_host;
    // Calls waiting for an intake to end die with the actions.
    QObject m_alive;
};
