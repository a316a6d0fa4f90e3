/*
 * Binds the library window's organisation commands to their dialogs: tag management, file
 * properties, smart collections, file rename and folder import. RegisterOrganiseCommands makes one
 * shared DialogSeams, and every handler holds it by shared pointer, so the seams live as long as
 * the command table keeps the lambdas. The view and its library context are captured by reference
 * and must outlive that table. Each handler runs its dialog through seams.user and writes to the
 * library or refreshes the view only on acceptance. A smart collection appears in the pane as
 * kSmartCollectionBase plus its row id, and the edit and rename paths get the id back by
 * subtracting the base.
 */
#include "browser/window/LibraryOrganiseCommands.h"

#include "browser/document/BrowserHost.h"
#include "browser/document/LibraryDoc.h"
#include "browser/document/LibraryWindow.h"
#include "browser/filelist/DocumentFileList.h"
#include "browser/panes/CollectionPanel.h"
#include "browser/panes/LibraryPanes.h"
#include "command/CommandIds.h"
#include "command/CommandTarget.h"
#include "store/host/StoreHost.h"
#include "store/intake/RepositoryImport.h"
#include "store/schema/SetInfo.h"
#include "store/tables/CollectionItemData.h"
#include "store/tables/TFiles.h"

#include "organise/BrowseFolderDlg.h"
#include "organise/LibrarySettingDlg.h"
#include "organise/ManageTagsDlg.h"
#include "organise/OrganiseDialogs.h"
#include "organise/RenameCollectionDlg.h"
#include "organise/RenameFileDlg.h"
#include "organise/SmartCollectionsDlg.h"
#include "store/tables/TSmartColl.h"
#include "workspace/Workspace.h"

#include <QCoreApplication>

#include <memory>

using namespace CollectionItemData;

namespace {

// All strings in this file are looked up under one translation context.
QString tr(const char* text)
{
    return QCoreApplication::translate("LibraryOrganiseCommands", text);
}

void newSmartCollection(ILibraryWindow& view, LibraryContext& context, DialogSeams& seams)
{
    // Unlike editSmartCollection, the dialog gets -1 in place of a stored id.
    CSmartCollectionsDlg dialog(-1, context, &view.Widget());
    if (seams.user->run(dialog) != QDialog::Accepted)
        return;
    CTSmartColl& smart = dialog.SmartCollection();
    // The name is the first free one built from the base. A result below 1 covers both the -1
    // failure and any zero id.
    const int stored = StoreNewSmartCollection(smart, tr("智能分类"));
    if (stored < 1) {
        seams.user->message(tr("无法创建智能分类"), tr("创建 智能分类"), IStoreHost::Error);
        return;
    }
    // Pane item data for the new row. For example, stored id 3 gives kSmartCollectionBase + 3,
    // which IsSmartCollection accepts and editSmartCollection turns back into id 3.
    const quint32 item = kSmartCollectionBase + quint32(stored);
    view.SetSelectedCollectionItem(item);
    view.RefreshLibraryView();
    // The pane shows it chosen, with its name open for editing.
    if (LibraryPanes* panes = view.PaneSet()) {
        CCollectionPanel* pane = panes->Collections();
        // The tree is reloaded before SelectItemData, so the new item exists when it is searched
        // for. If it is not found, no in-place rename opens.
        pane->Reload();
        if (pane->SelectItemData(item))
            pane->SmartTree()->RenameInPlace(pane->SmartTree()->currentItem());
    }
}

void editSmartCollection(ILibraryWindow& view, LibraryContext& context, DialogSeams& seams)
{
    const quint32 item = view.SelectedCollectionItem();
    // The update handler already disables the command for other items. This check also covers a
    // direct call.
    if (!IsSmartCollection(item))
        return;
    // Turns the pane's item data back into the smart collection's row id by subtracting the base.
    CSmartCollectionsDlg dialog(int(item - kSmartCollectionBase), context, &view.Widget());
    if (seams.user->run(dialog) != QDialog::Accepted)
        return;
    CTSmartColl& smart = dialog.SmartCollection();
    // A smart collection that could not be read has no row to store over.
    if (smart.id < 1 || !smart.Update()) {
        seams.user->message(tr("无法保存智能分类"), tr("编辑"), IStoreHost::Error);
        return;
    }
    view.RefreshLibraryView();
}

void renameSmartCollection(ILibraryWindow& view, LibraryContext& context, DialogSeams& seams)
{
    const quint32 item = view.SelectedCollectionItem();
    LibraryPanes* panes = view.PaneSet();
    if (!IsSmartCollection(item) || !panes)
        return;
    CTSmartColl smart(&context);
    // The row must be both found and loaded. Otherwise the dialog is not shown.
    if (!smart.SelectByID(int(item - kSmartCollectionBase)) || !smart.rowLoaded())
        return;
    CRenameCollectionDlg dialog(smart.Name, seams, &view.Widget());
    if (seams.user->run(dialog) != QDialog::Accepted)
        return;
    // The pane stores the name and shows it, refusing one another smart collection has.
    panes->Collections()->SmartTree()->RenameItemData(item, dialog.Name);
}

void renameFile(ILibraryWindow& view, LibraryContext& context, DialogSeams& seams)
{
    const QList<int> ids = view.SelectedFileIds();
    // Only exactly one selected file is renamed. The oneSelected update handler enables the
    // command only in that case.
    if (ids.size() != 1)
        return;
    const int id = ids.first();
    // In repository mode the file's working copy must be released first. If the release is
    // refused, the view is read again and nothing is renamed.
    if (view.Settings().repositoryFlag == LibraryMode::Repository &&
        !view.Workspace().ConfirmWorkspaceRelease(id)) {
        view.RefreshLibraryView();
        return;
    }
    CTFiles record(&context);
    // If the record cannot be read, the dialog starts with an empty name instead of being skipped.
    const QString name = record.SelectByID(id) && record.rowLoaded() ? record.Name : QString();
    CRenameFileDlg dialog(name, id, context, seams, &view.Widget());
    // The dialog's result is not checked. The view is read again whether or not a rename happened.
    seams.user->run(dialog);
    view.RefreshLibraryView();
}

void addFolder(ILibraryWindow& view, DialogSeams& seams)
{
    CBrowseFolderDlg dialog(&view.Widget());
    // Cancelling the dialog or choosing an empty path imports nothing.
    if (seams.user->run(dialog) != QDialog::Accepted || dialog.Path.isEmpty())
        return;
    QStringList paths;
    QStringList outside;
    // Paths the gathering reports as outside go into outside. TellLinksOutside reports them even
    // when no file is imported.
    GatherFilesForImport(dialog.Path, dialog.IncludeSubfolders, paths, view.StoreHost(), &outside);
    if (!paths.isEmpty())
        ImportFilesToRepository(paths, nullptr, view.Document()->Repository(), false);
    TellLinksOutside(view.StoreHost(), outside);
    view.RefreshLibraryView();
}

} // namespace

int StoreNewSmartCollection(CTSmartColl& smart, const QString& base)
{
    // Bounds the probing. For example, if base and "base 2" are taken, the smart collection is
    // stored as "base 3". After kMostTried taken names, -1 is returned.
    constexpr int kMostTried = 100000;
    for (int n = 1; n <= kMostTried; ++n) {
        const QString name = n == 1 ? base : base + QStringLiteral(" %1").arg(n);
        CTSmartColl probe(smart.context);
        // A name counts as taken only when a row is both found and loaded. A failed lookup leaves
        // the name free.
        if (probe.SelectByName(name) && probe.rowLoaded())
            continue;
        // The id is reset before Create, and the id held after a successful Create is what gets
        // returned.
        smart.id = -1;
        // A free name that still cannot be stored is a database failure, not a taken name.
        return smart.Create(name) ? smart.id : -1;
    }
    return -1;
}

DialogSeams OrganiseSeams(ILibraryWindow& view, IStoreHost& host)
{
    DialogSeams seams = StandardDialogSeams(host);
    // The window's host is captured by reference, so these seams must not outlive the window. Each
    // changed file id is broadcast as a refresh of that file.
    seams.fileChanged = [&broadcaster = view.Host()](int fileId) {
        broadcaster.broadcastRefreshFile(fileId);
    };
    return seams;
}

void RegisterOrganiseCommands(ILibraryWindow& view, CommandMap& commands)
{
    // One set of seams for the window's life: questions through the store's host.
    RegisterOrganiseCommands(view, commands,
                             std::make_shared<DialogSeams>(OrganiseSeams(view, view.StoreHost())));
}

void RegisterOrganiseCommands(ILibraryWindow& view, CommandMap& commands, std::shared_ptr<DialogSeams> seams)
{
    // Taken once here and captured by reference in every handler below.
    LibraryContext& context = *view.Document()->Context();
    // Shared update handler for commands that need exactly one selected file.
    auto oneSelected = [&view](CommandState& state) { state.enable(view.SelectedFileIds().size() == 1); };
    commands
        .on(Cmd::ManageTags,
            [&view, &context, seams] {
                CManageTagsDlg dialog(context, *seams, &view.Widget());
                // The view is read again only when the dialog is accepted.
                if (seams->user->run(dialog) == QDialog::Accepted)
                    view.RefreshLibraryView();
            })
        .on(Cmd::FileProperties,
            [&view, &context, seams] {
                const QList<int> ids = view.SelectedFileIds();
                // Only the list is read again: the panes keep their values and choices.
                if (ShowFileInformation(context, ids, *seams, &view.Widget()) == QDialog::Accepted)
                    view.LoadFileList();
            })
        .onUpdate(Cmd::FileProperties,
                  [&view](CommandState& state) { state.enable(!view.SelectedFileIds().isEmpty()); })
        .on(Cmd::NewSmartCollection, [&view, &context, seams] { newSmartCollection(view, context, *seams); })
        .on(Cmd::EditSmartCollection,
            [&view, &context, seams] { editSmartCollection(view, context, *seams); })
        .onUpdate(
            Cmd::EditSmartCollection,
            [&view](CommandState& state) { state.enable(IsSmartCollection(view.SelectedCollectionItem())); })
        .on(Cmd::RenameSmartCollection,
            [&view, &context, seams] { renameSmartCollection(view, context, *seams); })
        .onUpdate(
            Cmd::RenameSmartCollection,
            [&view](CommandState& state) { state.enable(IsSmartCollection(view.SelectedCollectionItem())); })
        .on(Cmd::AddFolder, [&view, seams] { addFolder(view, *seams); });
    // The same oneSelected rule enables the command and its menu item.
    commands.on(Cmd::RenameFile, [&view, &context, seams] { renameFile(view, context, *seams); })
        .onUpdate(Cmd::RenameFile, oneSelected);
}
