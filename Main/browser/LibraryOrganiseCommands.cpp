/*
 * Registers the library window's organisation commands (tags, file properties, new smart
 * collection and library settings) on its command map. Each handler opens its dialog through one
 * shared set of dialog seams, then refreshes the view or stores settings when the dialog is
 * accepted.
 */
#include "LibraryOrganiseCommands.h"

#include "CommandIds.h"
#include "CommandTarget.h"
#include "DocumentFileList.h"
#include "LibraryDoc.h"
#include "LibraryView.h"
#include "store/schema/GlobalSettings.h"
#include "store/schema/SetInfo.h"
#include "store/ui/ProgramStoreHost.h"

#include "LibrarySettingDlg.h"
#include "ManageTagsDlg.h"
#include "OrganiseDialogs.h"
#include "SmartCollectionsDlg.h"
#include "store/tables/TSmartColl.h"

#include <memory>

namespace {

// Rows the document has no entry for are skipped, so the list may hold fewer ids than selected
// rows.
QList<int> selectedFileIds(CLibraryView& view)
{
    QList<int> ids;
    if (!view.FileList())
        return ids;
    for (int row : view.FileList()->SelectedRows()) {
        if (const _CTFiles_Entry* entry = view.Document()->Entry(row))
            ids << entry->idFile;
    }
    return ids;
}

// All four settings go into the library's own database. If any write throws, the user sees a
// message and the default-library step is skipped.
void storeSettings(CLibraryView& view, const LibrarySettings& settings)
{
    CLibraryDatabase& database = view.Document()->Database();
    try {
        SetLibrarySetting(database, QString::fromLatin1(kSettingIsRepository),
                          settings.isRepository ? QStringLiteral("YES") : QStringLiteral("NO"));
        SetLibrarySetting(database, QString::fromLatin1(kSettingRepository), settings.Repository);
        SetLibrarySetting(database, QString::fromLatin1(kSettingWorkspace), settings.Workspace);
        SetLibrarySetting(database, QString::fromLatin1(kSettingWorkspaceType),
                          QString::number(settings.WorkspaceType));
    } catch (...) { // a database error of the settings table
        StoreHost().message(QObject::tr("无法保存文件库设置"), QString(), IStoreHost::Error);
        return;
    }
    // The default is only ever set here: an unchecked box leaves the stored default library as it
    // was.
    if (settings.isDefault)
        SetDefaultLibrary(view.Document()->Path());
}

} // namespace

void RegisterOrganiseCommands(CLibraryView& view, CommandMap& commands)
{
    // One set of seams for the window's life: questions through the store's host.
    auto seams = std::make_shared<DialogSeams>(StandardDialogSeams(StoreHost()));
    // The handlers hold the view and context by reference, so the view must outlive this command
    // map.
    LibraryContext& context = *view.Document()->Context();
    commands
        .on(Cmd::ManageTags,
            [&view, &context, seams] {
                CManageTagsDlg dialog(context, *seams, &view);
                if (seams->run(dialog) == QDialog::Accepted)
                    view.RefreshLibraryView();
            })
        .on(Cmd::FileProperties,
            [&view, &context, seams] {
                const QList<int> ids = selectedFileIds(view);
                if (ShowFileInformation(context, ids, *seams, &view) == QDialog::Accepted)
                    view.RefreshLibraryView();
            })
        .onUpdate(Cmd::FileProperties,
                  [&view](CommandState& state) { state.enable(!selectedFileIds(view).isEmpty()); })
        .on(Cmd::NewSmartCollection,
            [&view, &context, seams] {
                CSmartCollectionsDlg dialog(-1, context, &view);
                // The list is refreshed only when the dialog was accepted and the collection was
                // created under the dialog's name.
                if (seams->run(dialog) == QDialog::Accepted &&
                    dialog.SmartCollection().Create(dialog.SmartCollection().Name))
                    view.RefreshLibraryView();
            })
        .on(Cmd::LibrarySettings, [&view, seams] {
            const CLibraryView::LibrarySettings& current = view.Settings();
            LibrarySettings settings;
            settings.isRepository = current.repositoryFlag;
            settings.Repository = current.repositoryFolder;
            settings.Workspace = current.workspaceFolder;
            settings.WorkspaceType = current.workspaceType;
            QString defaultLibrary;
            // The box starts checked only when a default library is stored, is non-empty and
            // equals this library's path.
            settings.isDefault = GetDefaultLibrary(defaultLibrary) == 1 && !defaultLibrary.isEmpty() &&
                                 defaultLibrary == view.Document()->Path();
            CLibrarySettingDlg dialog(*seams, &view);
            dialog.SetSettings(settings);
            if (seams->run(dialog) == QDialog::Accepted)
                storeSettings(view, dialog.Settings());
        });
}
