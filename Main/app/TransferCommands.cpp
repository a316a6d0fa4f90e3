/*
 * Registers the library window's transfer commands on the application's command map. Each view
 * command runs a dialog through the view's store host and, once the dialog is accepted, calls the
 * import or export routine with the dialog's choices. The folder and zip exports share
 * ExportFolderOf and ExportZipOf. These take either a collection-tree item or
 * ExportItem::kSelectedFiles, turn it into file ids through FilesOfItem and pass the resulting
 * ExportReport to ReportExport. The library-archive import needs no view and opens the imported
 * library in its own window, while the view commands are disabled whenever no library view is
 * active.
 */
#include "app/TransferCommands.h"

#include "app/LibraryWindows.h"
#include "frame/MainFrame.h"

#include "browser/document/LibraryDoc.h"
#include "browser/filelist/DocumentFileList.h"
#include "browser/window/LibraryView.h"
#include "command/CommandIds.h"
#include "command/CommandTarget.h"
#include "store/tables/FileListQuery.h"
#include "store/tables/FilesEntry.h"
#include "transfer/libraryarchive/LibraryArchiveImport.h"

#include "organise/TagsSelectionDlg.h"
#include "transfer/ExportDialogs.h"
#include "transfer/ImportDialogs.h"
#include "transfer/TransferExport.h"
#include "transfer/ZipImport.h"
#include "transfer/watchedfolders/WatchedFolderDialogs.h"

#include "store/files/DataFolder.h"
#include "store/host/StoreHost.h"
#include "store/tables/TFiles.h"

#include <QCoreApplication>
#include <QDir>

#include "Platform/bus/BusNames.h"
#include "Platform/bus/BusPeer.h"

#include <QDBusConnection>

namespace {

// Translations are looked up under the "TransferCommands" context, since these free functions have
// no class of their own to supply one.
QString tr(const char* text)
{
    return QCoreApplication::translate("TransferCommands", text);
}

// The title of every message box these commands show.
QString Caption()
{
    return tr("沛澜智慧文档管理");
}

// The ids of an export item: the list's selected rows, or the files of a collection-tree item.
QList<int> FilesOfItem(CLibraryView& view, int item)
{
    if (item == ExportItem::kSelectedFiles)
        return view.SelectedFileIds();
    // Any value other than kSelectedFiles is taken as a collection-tree item id and narrowed to
    // quint32 for the lookup.
    return FileIdsOfCollectionItem(view.Document()->Context(), quint32(item));
}

void ReportExport(IStoreHost& host, const ExportReport& report)
{
    // An error ends the report there, so the failed-file list is never shown alongside it.
    if (!report.error.isEmpty()) {
        host.message(report.error, Caption(), IStoreHost::Error);
        return;
    }
    if (!report.failed.isEmpty()) {
        // At most ten failed names are listed, followed by a count of the rest; for example, 13
        // failures show ten names and a line for the other 3.
        QStringList shown = report.failed.mid(0, 10);
        if (report.failed.size() > 10)
            shown << tr("另有 %1 个文件").arg(report.failed.size() - 10);
        host.message(tr("有 %1 个文件未能导出：\n%2").arg(report.failed.size()).arg(shown.join('\n')),
                     Caption(), IStoreHost::Warning);
    }
}

// Broadcasts the named signal on the session bus for the assistant to pick up.
void TellAssistant(const QString& signal)
{
    TarnwickBus::EmitBroadcast(QDBusConnection::sessionBus(), signal);
}

// The import and watched-folder dialogs pick their tags from the library's own.
TagPicker LibraryTagPicker(CLibraryView& view)
{
    return TagsSelectionPicker(*view.Document()->Context(),
                               std::make_shared<DialogSeams>(StandardDialogSeams(view.StoreHost())));
}

void ImportFolder(CLibraryView& view)
{
    CImportFolderDlg dialog(view.Document()->Context(), &view);
    dialog.pickTags = LibraryTagPicker(view);
    // Nothing is imported unless the dialog is accepted, and the view is refreshed only after an
    // import has run.
    if (view.StoreHost().run(dialog) != QDialog::Accepted)
        return;
    ImportFolderIntoLibrary(view.Document()->Repository(), dialog.SourcePath, dialog.IncludeSubfolders,
                            dialog.Options);
    view.RefreshLibraryView();
}

void ImportZip(CLibraryView& view)
{
    CImportZipDlg dialog(view.Document()->Context(), &view);
    dialog.pickTags = LibraryTagPicker(view);
    if (view.StoreHost().run(dialog) != QDialog::Accepted)
        return;
    // The password typed in the dialog goes through ZipPasswordBytes before it reaches the
    // importer.
    ImportZipIntoLibrary(dialog.Options, view.Document()->Repository(), dialog.SourcePath,
                         ZipPasswordBytes(dialog.Password));
    view.RefreshLibraryView();
}

// The ribbon's exports preselect the collection pane's item; the row menu's the selected files.
void ExportFolderOf(CLibraryView& view, int item)
{
    CExportFolderDlg dialog(item, view.Document()->Context(), &view);
    if (view.StoreHost().run(dialog) != QDialog::Accepted)
        return;
    // The files come from the dialog's SelectedItem rather than the preselected item, so a choice
    // changed in the dialog wins.
    ReportExport(view.StoreHost(),
                 ExportSelectionToFolder(*view.Document()->Context(), FilesOfItem(view, dialog.SelectedItem),
                                         dialog.OutputPath));
}

void ExportZipOf(CLibraryView& view, int item)
{
    CExportZipDlg dialog(item, view.Document()->Context(), &view);
    if (view.StoreHost().run(dialog) != QDialog::Accepted)
        return;
    // A cancelled export of a tree item leaves no archive; one of selected files keeps what it wrote.
    const bool deleteOnCancel = dialog.SelectedItem != ExportItem::kSelectedFiles;
    ReportExport(view.StoreHost(),
                 ExportSelectionToZip(*view.Document()->Context(), FilesOfItem(view, dialog.SelectedItem),
                                      dialog.OutputPath, ZipPasswordBytes(dialog.Password), deleteOnCancel));
}

void ExportFolder(CLibraryView& view)
{
    // The collection pane's current item becomes the dialog's preselection.
    ExportFolderOf(view, int(view.SelectedCollectionItem()));
}

void ExportZip(CLibraryView& view)
{
    ExportZipOf(view, int(view.SelectedCollectionItem()));
}

void ExportSelectedToFolder(CLibraryView& view)
{
    ExportFolderOf(view, ExportItem::kSelectedFiles);
}

void ExportSelectedToZip(CLibraryView& view)
{
    ExportZipOf(view, ExportItem::kSelectedFiles);
}

void ExportLibrary(CLibraryView& view)
{
    CExportZipDlg dialog(int(view.SelectedCollectionItem()), view.Document()->Context(), &view);
    dialog.setWholeLibrary(true);
    if (view.StoreHost().run(dialog) != QDialog::Accepted)
        return;
    // The archive is built in a scratch folder under the application data folder; when none can be
    // had, the command ends without a message even though the dialog was accepted.
    const QString work = GetAppDataFolder(view.StoreHost(), QStringLiteral("Temp"));
    if (work.isEmpty())
        return;
    // The picker is disabled: the collection pane's item is what goes into the archive.
    const ExportReport report =
        ExportLibraryFilesToZip(*view.Document()->Context(), FilesOfItem(view, dialog.SelectedItem),
                                dialog.OutputPath, work, ZipPasswordBytes(dialog.Password));
    ReportExport(view.StoreHost(), report);
}

void WatchedFolders(CLibraryView& view)
{
    // The assistant rereads the folders when it starts again.
    TellAssistant(TarnwickBus::kAssistantStopSignal);
    // The stop signal goes out before the dialog opens and the start signal after it closes,
    // whatever the dialog returned, because run's result is ignored.
    CManageWatchedFoldersDlg dialog(view.Document()->Context(), &view);
    dialog.pickTags = LibraryTagPicker(view);
    view.StoreHost().run(dialog);
    TellAssistant(TarnwickBus::kAssistantStartSignal);
}

} // namespace

void InstallTransferCommands(CommandMap& appCommands, LibraryWindows& windows)
{
    // Wraps a view command so that it runs on whichever library view is active at the time of the
    // call, and does nothing when none is.
    const auto withView = [&windows](void (*run)(CLibraryView&)) {
        return [run, &windows] {
            if (CLibraryView* view = windows.activeLibraryView())
                run(*view);
        };
    };
    const auto needsView = [&windows](CommandState& state) {
        state.enable(windows.activeLibraryView() != nullptr);
    };
    appCommands.on(Cmd::ImportLibraryFromZip, [&windows] {
        CImportLibraryFromZip dialog(windows.storeHost());
        if (windows.storeHost().run(dialog) != QDialog::Accepted)
            return;
        // The destination folder is created first; mkdir's result is ignored, so a folder that
        // already exists is used as it is.
        QDir().mkdir(dialog.DestinationFolder);
        QString library;
        // The importer writes the new library's path into library and asks windows whether a write
        // target is refused; an empty path afterwards means there is nothing to open.
        ImportLibraryFromZip(dialog.DestinationFolder, dialog.ArchivePath, ZipPasswordBytes(dialog.Password),
                             &library, windows.storeHost(),
                             [&windows](const QString& path) { return windows.writeTargetRefusal(path); });
        if (!library.isEmpty())
            windows.openLibrary(library);
    });
    const std::pair<int, void (*)(CLibraryView&)> viewCommands[] = {
        {Cmd::ExportLibraryToZip, ExportLibrary},
        {Cmd::ImportFolder, ImportFolder},
        {Cmd::ImportZip, ImportZip},
        {Cmd::ExportFolder, ExportFolder},
        {Cmd::ExportZip, ExportZip},
        {Cmd::ExportSelectedToFolder, ExportSelectedToFolder},
        {Cmd::ExportSelectedToZip, ExportSelectedToZip},
        {Cmd::WatchedFolders, WatchedFolders},
    };
    // Each view command gets both its handler and the update rule that disables it while no
    // library view is active.
    for (const auto& [id, run] : viewCommands)
        appCommands.on(id, withView(run)).onUpdate(id, needsView);
}
