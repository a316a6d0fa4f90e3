/*
 * Shows the library settings dialog for a library window and applies what the user chose. Run
 * fills the dialog from the window's current settings and from whether the global settings name
 * this library as the default. On OK, Run hands the choice to Apply. Apply stops the assistant,
 * gives the window and its context the new settings, stores each one in the library database, and
 * changes the global default only when it differs. It then moves the repository and workspace
 * folders and restarts the assistant. A failed store is collected in one flag and reported once at
 * the end; the remaining steps still run.
 */
#include "browser/window/LibrarySettingsCommand.h"

#include "browser/document/BrowserHost.h"
#include "browser/document/LibraryDoc.h"
#include "browser/document/LibraryWindow.h"
#include "command/CommandIds.h"
#include "command/CommandTarget.h"
#include "organise/LibrarySettingDlg.h"
#include "store/host/StoreError.h"
#include "store/schema/GlobalSettings.h"
#include "store/schema/SetInfo.h"
#include "ui/DialogSeams.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspaceScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

#include <memory>

namespace LibrarySettingsCommand {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LibrarySettingsCommand", text);
}

bool IsDefaultLibrary(GlobalSettings* settings, const QString& path)
{
    QString stored;
    try {
        // A missing settings object, a StoreError or an empty stored path all count as not
        // default.
        return settings && settings->GetDefaultLibrary(stored) == 1 && !stored.isEmpty() && stored == path;
    } catch (const StoreError&) {
        return false;
    }
}

bool Store(CLibraryDatabase& database, const char* name, const QString& value)
{
    try {
        // Only a return value of 1 counts as stored. A StoreError becomes false, so Apply can go
        // on with the other settings.
        return SetLibrarySetting(database, QString::fromLatin1(name), value) == 1;
    } catch (const StoreError&) {
        return false;
    }
}

// Every working copy in the workspace folder, also of files the list does not show now.
void ReleaseAllCopies(CWorkspace& workspace)
{
    // With no workspace folder set, there is nothing to release.
    if (workspace.Folder().isEmpty())
        return;
    // Collects the ids already released, so each file is released once even when several names in
    // the folder give the same id.
    QSet<int> released;
    const QStringList names = QDir(workspace.Folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const int id = WorkspaceFileId(name);
        // Names that give no positive id are not working copies and are skipped.
        if (id > 0 && !released.contains(id)) {
            released.insert(id);
            workspace.ConfirmWorkspaceRelease(id);
        }
    }
}

} // namespace

void Install(ILibraryWindow& view, CommandMap& commands, IStoreHost& host)
{
    // One set of seams is created at install time and held by the handler for as long as the
    // command table keeps it.
    auto seams = std::make_shared<DialogSeams>(StandardDialogSeams(host));
    commands.on(Cmd::LibrarySettings, [&view, seams] { Run(view, *seams); });
}

void Run(ILibraryWindow& view, DialogSeams& seams)
{
    const ILibraryWindow::LibrarySettings& current = view.Settings();
    LibrarySettings settings;
    settings.isRepository = current.repositoryFlag;
    settings.Repository = current.repositoryFolder;
    settings.Workspace = current.workspaceFolder;
    settings.WorkspaceType = current.workspaceType;
    // Remembered so that Apply writes the global default only when the user's choice differs from
    // this.
    const bool wasDefault = IsDefaultLibrary(view.Host().globalSettings(), view.Document()->Path());
    settings.isDefault = wasDefault ? 1 : 0;
    CLibrarySettingDlg dialog(seams, view.StoreHost(), &view.Widget());
    dialog.SetSettings(settings);
    if (seams.user->run(dialog) != QDialog::Accepted)
        return;
    Apply(view, dialog.Settings(), wasDefault, seams);
}

bool Apply(ILibraryWindow& view, const LibrarySettings& chosen, bool wasDefault, DialogSeams& seams)
{
    IBrowserHost& host = view.Host();
    CLibraryDoc* doc = view.Document();
    CLibraryDatabase& database = doc->Database();
    host.broadcastAssistantStop();

    ILibraryWindow::LibrarySettings settings = view.Settings();
    settings.repositoryFlag = chosen.isRepository ? LibraryMode::Repository : LibraryMode::Direct;
    settings.repositoryFolder = chosen.Repository;
    settings.workspaceFolder = chosen.Workspace;
    settings.workspaceType = chosen.WorkspaceType;
    settings.defaultLibraryFlag = chosen.isDefault ? 1 : 0;
    view.SetSettings(settings);
    bool stored = true;
    GlobalSettings* globalSettings = host.globalSettings();
    // Written only when the choice changed and global settings exist. Clearing the default stores
    // an empty path.
    if (bool(chosen.isDefault) != wasDefault && globalSettings) {
        try {
            globalSettings->SetDefaultLibrary(chosen.isDefault ? doc->Path() : QString());
        } catch (const StoreError&) {
            stored = false;
        }
    }

    if (settings.repositoryFlag == LibraryMode::Repository) {
        // The call comes before `&& stored`, so each Store still runs after an earlier failure.
        stored = Store(database, kSettingIsRepository, QStringLiteral("YES")) && stored;
        host.addWorkspaceButtons();
    } else {
        stored = Store(database, kSettingIsRepository, QStringLiteral("NO")) && stored;
        host.removeWorkspaceButtons(doc->Path());
        // Under the old folder: the copies are taken back before the folder changes.
        ReleaseAllCopies(view.Workspace());
    }
    view.RefreshLibraryView();
    stored = Store(database, kSettingRepository, settings.repositoryFolder) && stored;
    stored = Store(database, kSettingWorkspace, settings.workspaceFolder) && stored;
    stored = Store(database, kSettingWorkspaceType, QString::number(settings.workspaceType)) && stored;

    // The folders are set whether or not storing succeeded, so the running window follows the
    // choice even when the database refused it.
    doc->Repository().SetFolder(settings.repositoryFolder);
    view.Workspace().SetFolder(settings.workspaceFolder);
    if (!stored)
        seams.user->message(tr("无法保存文件库设置"), tr("文件库 设置"), IStoreHost::Error);
    view.ReportShown();
    // Restarted on every path after the dialog was accepted, failures included.
    host.broadcastAssistantStart();
    return stored;
}

} // namespace LibrarySettingsCommand
