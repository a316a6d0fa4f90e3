/*
 * Carries out the library window's file commands. Install binds command ids to handlers and update
 * callbacks on a CommandMap, each capturing the window. Handlers act on the file list's selected
 * rows, which FilesOfRows turns into RowFile records. Deleting, printing and changing a file's
 * tags first settle a repository file's working copy through ReleaseCopy. Deletion asks with the
 * texts PlanDelete chooses, printing runs the program PrintCommandFor picks, and FillSubmenus
 * builds the row menu's collection and tag submenus, whose items all end in ChangeLinks. Most
 * changes finish with RefreshLibraryView so the list is read again.
 */
#include "browser/window/LibraryCommands.h"

#include "Platform/shell/DesktopShell.h"
#include "browser/document/BrowserHost.h"
#include "browser/document/LibraryDoc.h"
#include "browser/document/LibraryWindow.h"
#include "browser/filelist/DocumentFileList.h"
#include "browser/panes/BrowserPanel.h"
#include "browser/panes/CollectionPanel.h"
#include "browser/panes/LibraryPanes.h"
#include "browser/panes/PreviewPanel.h"
#include "browser/panes/TagsPanel.h"
#include "command/CommandIds.h"
#include "command/CommandRouter.h"
#include "command/CommandTarget.h"
#include "store/dbfiles/ProtectedFiles.h"
#include "store/host/StoreHost.h"
#include "store/intake/FilesIntake.h"
#include "store/intake/RepositoryImport.h"
#include "store/jobs/StoreJob.h"
#include "store/properties/DocumentProperties.h"
#include "store/schema/LibrarySchema.h"
#include "store/tables/CollectionItemData.h"
#include "store/tables/FileLocations.h"
#include "store/tables/IDData.h"
#include "store/tables/TCollections.h"
#include "store/tables/TFiles.h"
#include "store/tables/TTags.h"
#include "workspace/Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace CollectionItemData;

namespace LibraryCommands {

namespace {

QList<RowFile> SelectedFiles(ILibraryWindow& view)
{
    // Without a file list there is no selection, so the list is empty.
    return view.FileList() ? FilesOfRows(view, view.FileList()->SelectedRows()) : QList<RowFile>();
}

bool RepositoryMode(ILibraryWindow& view)
{
    return view.Settings().repositoryFlag == LibraryMode::Repository;
}

// A repository file's working copy goes back (or is dropped, as the user says) before a command
// changes or hands out the file; false when the copy stays.
bool ReleaseCopy(ILibraryWindow& view, const RowFile& file)
{
    // Outside repository mode there is no working copy, so this always passes. In repository mode
    // the workspace asks the user, and the answer decides.
    return !RepositoryMode(view) || view.Workspace().ConfirmWorkspaceRelease(file.id);
}

int SelectedCount(ILibraryWindow& view)
{
    return view.FileList() ? int(view.FileList()->SelectedRows().size()) : 0;
}

} // namespace

bool DeleteFileRows(ILibraryWindow& view, const QList<RowFile>& files)
{
    // An empty list returns false before asking, as does any answer other than Yes.
    if (files.isEmpty())
        return false;
    QStringList names;
    for (const RowFile& file : files)
        names << file.name;
    const DeletePlan plan = PlanDelete(view.SelectedCollectionItem(), view.Settings().repositoryFlag, names);
    if (view.StoreHost().ask(plan.question, plan.caption, IStoreHost::YesNo, IStoreHost::Question) !=
        IStoreHost::Yes)
        return false;
    CLibraryDatabase& db = view.Document()->Database();
    // Inside a collection only the links go; the files and their rows stay in the library.
    if (plan.fromCollection) {
        for (const RowFile& file : files)
            RemoveFileFromCollection(db, plan.collectionId, file.id);
        view.RefreshLibraryView();
        return true;
    }
    // The lambda below captures files, view and kept by reference, so it must run before this
    // function returns. It is used either as the job or, when the job does not run, directly on
    // this thread.
    QStringList kept;
    // The rows and their files go as a job with a connection of its own; a working copy is settled
    // with the user on the window's thread, where the workspace lives.
    const auto remove = [&](LibraryContext& context) {
        std::unique_ptr<IStoreProgress> progress = context.host->beginProgress(
            QCoreApplication::translate("LibraryCommands", "删除中..."), int(files.size()));
        CTFiles record(&context);
        for (const RowFile& file : files) {
            // Without a progress object there is no cancelling. With one, a cancel stops before
            // the current file, leaving it and the rest in the library.
            if (progress) {
                progress->setText(
                    QCoreApplication::translate("LibraryCommands", "删除文件 %1").arg(file.path));
                progress->step();
                if (progress->cancelled())
                    break;
            }
            bool released = false;
            // The workspace is touched only on the window's thread, so the question runs there and
            // its answer comes back through released.
            StoreJob::onWindow(*context.host, [&] { released = ReleaseCopy(view, file); });
            // A copy the user keeps leaves its file and row untouched, without adding to kept.
            if (!released)
                continue;
            // The repository copy goes to the trash first: a copy that cannot go there keeps its row,
            // so nothing is left on disk that the library no longer knows.
            // A row that names an open database or one of the program's own keeps it, and its row.
            if (plan.trashFiles && QFileInfo::exists(file.path)) {
                // A non-empty refusal states the reason, and it goes into the warning in place of
                // the path.
                if (const QString refusal = ProtectedFileRefusal(file.path); !refusal.isEmpty()) {
                    kept << refusal;
                    continue;
                }
                if (!DeleteToRecycleBin({file.path})) {
                    kept << file.path;
                    continue;
                }
            }
            // Reached for a trashed file, for a repository file already gone from disk, and
            // outside repository mode, where only the row goes and the file stays on disk.
            record.DeleteByID(file.id);
        }
    };
    LibraryContext context = *view.Document()->Context();
    context.host = &view.StoreHost();
    // A false return means the job did not run, so the same work is done on this thread with the
    // copied context.
    if (!StoreJob::runOnLibrary(context, StoreJob::Access::Write, remove))
        remove(context);
    if (!kept.isEmpty()) {
        view.StoreHost().message(QCoreApplication::translate(
                                     "LibraryCommands", "无法将这些文件移至回收站，它们保留在文件库中：\n%1")
                                     .arg(kept.join(QLatin1Char('\n'))),
                                 plan.caption, IStoreHost::Warning);
    }
    // The list is read again even after a cancel, since some rows may already be gone.
    view.RefreshLibraryView();
    return true;
}

namespace {

void PrintFiles(ILibraryWindow& view)
{
    // One fixed profile folder under the temp directory is given to soffice as its user
    // installation for every file printed.
    const QString profile = QDir::tempPath() + QStringLiteral("/pellam-print-profile");
    // Looked up once per command, not once per file.
    const bool lpInstalled = !QStandardPaths::findExecutable(QStringLiteral("lp")).isEmpty();
    QStringList refused;
    for (const RowFile& file : SelectedFiles(view)) {
        // The copy is settled first; the stored file is printed whatever the answer.
        ReleaseCopy(view, file);
        const PrintCommand command = PrintCommandFor(file.path, profile, lpInstalled);
        // An empty program means PrintCommandFor found no way to print the type; a program that
        // fails to start is reported the same way.
        if (command.program.isEmpty() || !QProcess::startDetached(command.program, command.arguments))
            refused << file.name;
    }
    if (!refused.isEmpty()) {
        view.StoreHost().message(QCoreApplication::translate("LibraryCommands", "无法打印这些文件：\n%1")
                                     .arg(refused.join(QLatin1Char('\n'))),
                                 QCoreApplication::translate("LibraryCommands", "打印"), IStoreHost::Warning);
    }
}

void MailFiles(ILibraryWindow& view)
{
    if (view.StoreHost().ask(
            QCoreApplication::translate("LibraryCommands", "您希望将所选文件附加到您的默认电子邮件程序吗？"),
            QCoreApplication::translate("LibraryCommands", "发送邮件"), IStoreHost::YesNo,
            IStoreHost::Question) != IStoreHost::Yes)
        return;
    const QList<RowFile> files = SelectedFiles(view);
    QStringList paths;
    for (const RowFile& file : files)
        paths << file.path;
    const QString subject = files.size() == 1
                                ? QFileInfo(files.first().path).fileName()
                                : QCoreApplication::translate("LibraryCommands", "文件来自沛澜智慧文档管理");
    // The question comes before the selection is read; with no selected files nothing is sent.
    if (!paths.isEmpty())
        SendFilesByMail(view.Widget().window(), subject, paths);
}

void ChangeLinks(ILibraryWindow& view, int id, bool collection, bool add)
{
    const QList<RowFile> files = SelectedFiles(view);
    CLibraryDatabase& db = view.Document()->Database();
    CTFiles record(view.Document()->Context());
    CTTags tags(&db);
    for (const RowFile& file : files) {
        // Collection links belong to the library alone, so they change without settling a working
        // copy and without touching the file record.
        if (collection) {
            if (add)
                AddFileToCollection(db, id, file.id);
            else
                RemoveFileFromCollection(db, id, file.id);
            continue;
        }
        // The stored file's tags change: its working copy is settled first.
        if (!ReleaseCopy(view, file))
            continue;
        if (add)
            AddTagToFile(db, file.id, id);
        else
            RemoveTagFromFile(db, file.id, id);
        // After a tag change, the record's Tags text is rebuilt from the tag table and written out
        // as summary properties. The refresh from disk then reads the file's document information
        // back into the record before Update stores it.
        if (record.SelectByID(file.id) && record.rowLoaded()) {
            QString text;
            tags.GetFileTagsText(file.id, text);
            record.Tags = text;
            IDocumentPropertyAccess& properties = *view.Document()->Context()->properties;
            WriteSummaryProperties(record, properties);
            // What the refresh read from the file is kept.
            record.RefreshFromDisk([&properties](CTFiles& r) { ReadDocumentInfo(r, properties); });
            record.Update();
        }
    }
    view.RefreshLibraryView();
}

// A submenu whose every item is disabled is grey itself.
bool AnyEnabledItem(const QMenu* menu)
{
    // Separators and disabled actions never count. An enabled action with a submenu counts only if
    // something in that submenu, at any depth, is enabled. Example: a submenu holding only
    // disabled items makes its own action not count.
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isEnabled())
            continue;
        if (!action->menu() || AnyEnabledItem(action->menu()))
            return true;
    }
    return false;
}

// One level of a collection submenu; enabled decides which items act.
void FillCollectionLevel(CLibraryDatabase& db, QMenu* menu, int parent, const QList<int>& enabled,
                         const QString& currentCaption, const std::function<void(int)>& run, QSet<int>& seen)
{
    const QList<CTCollections::Child> rows = CTCollections(&db).Children(parent);
    for (const CTCollections::Child& row : rows) {
        // seen is filled before recursing, so a collection met again, even through a loop in the
        // parent links, is listed only once and the recursion ends.
        if (seen.contains(row.id))
            continue;
        seen.insert(row.id);
        CTCollections probe(&db);
        const int id = row.id;
        // A collection with children becomes a submenu. Its first item, labelled currentCaption,
        // acts on that collection itself, and its children follow a separator.
        if (probe.HasChildren(row.id)) {
            QMenu* sub = menu->addMenu(row.name);
            QAction* current = sub->addAction(currentCaption, menu, [run, id] { run(id); });
            // Only ids in enabled can be chosen; the rest are shown greyed so the tree stays
            // whole.
            current->setEnabled(enabled.contains(id));
            sub->addSeparator();
            FillCollectionLevel(db, sub, row.id, enabled, currentCaption, run, seen);
        } else {
            QAction* item = menu->addAction(row.name, menu, [run, id] { run(id); });
            item->setEnabled(enabled.contains(id));
        }
    }
}

void AddFilesFromDialog(ILibraryWindow& view)
{
    const QStringList paths = view.Host().chooseFilesToAdd(view.Widget().window());
    // When nothing is chosen the function returns before any refresh.
    if (paths.isEmpty())
        return;
    CLibraryDoc* doc = view.Document();
    // Repository mode imports the files into the repository. Otherwise they are added as rows, and
    // ids receives the new file ids for the information dialog.
    if (view.Settings().repositoryFlag == LibraryMode::Repository) {
        ImportFilesToRepository(paths, nullptr, doc->Repository(), false);
    } else {
        CTFiles files(doc->Context());
        QList<int> ids;
        const int added = AddFiles(files, &ids, paths, nullptr);
        if (added > 0) {
            view.StoreHost().message(
                QCoreApplication::translate("LibraryCommands", "已增加%1个文件").arg(added),
                QCoreApplication::translate("LibraryCommands", "沛澜智慧文档管理"), IStoreHost::Information);
            // One new file opens the single-file information and several open the multiple-file
            // one; with no ids, neither is shown.
            if (ids.size() == 1)
                view.StoreHost().showFileInformation(doc->Context(), ids.first());
            else if (ids.size() > 1)
                view.StoreHost().showMultipleFileInformation(doc->Context(), ids);
        }
    }
    view.RefreshLibraryView();
}

// Whether any selected row passes the test.
bool AnySelected(ILibraryWindow& view, const std::function<bool(const _CTFiles_Entry&)>& test)
{
    if (!view.FileList())
        return false;
    for (int row : view.FileList()->SelectedRows()) {
        const _CTFiles_Entry* entry = view.Document()->Entry(row);
        // Rows without an entry are skipped, and the test stops at the first match.
        if (entry && test(*entry))
            return true;
    }
    return false;
}

// The lower-case extensions of every selected file: loaded rows give their path, the others are
// read together in a few statements.
QSet<QString> SelectedExtensions(ILibraryWindow& view)
{
    QSet<QString> extensions;
    if (!view.FileList())
        return extensions;
    QList<int> unloaded;
    for (int row : view.FileList()->SelectedRows()) {
        const _CTFiles_Entry* entry = view.Document()->Entry(row);
        if (!entry)
            continue;
        // A file with no suffix adds an empty string, which AnySelectedConvertible skips.
        if (entry->loaded)
            extensions.insert(QFileInfo(entry->Path).suffix().toLower());
        else
            unloaded << entry->idFile;
    }
    if (!unloaded.isEmpty()) {
        for (const QString& path : FilePathsOf(view.Document()->Database(), unloaded))
            extensions.insert(QFileInfo(path).suffix().toLower());
    }
    return extensions;
}

// A repository file is shown through its working copy, made without asking when there is none.
void ShowSelectedInFolder(ILibraryWindow& view)
{
    const QList<RowFile> files = SelectedFiles(view);
    // Only a single selection is shown; any other count does nothing.
    if (files.size() != 1)
        return;
    QString path = files.first().path;
    if (RepositoryMode(view)) {
        CWorkspace& workspace = view.Workspace();
        const int id = files.first().id;
        // If a copy is neither present nor can be made, or has no path, the function stops here
        // without opening a folder.
        if (!workspace.IsInWorkspace(id) && !workspace.CheckOutToWorkspace(id, false))
            return;
        path = workspace.CopyPath(id);
        if (path.isEmpty())
            return;
        // The row's cached entry is marked checked out, which the OpenSelected update reads.
        if (_CTFiles_Entry* entry = view.Document()->Entry(files.first().row))
            entry->checkedOut = true;
    }
    ShowInFolder(path);
}

bool AnySelectedPdf(ILibraryWindow& view)
{
    return SelectedExtensions(view).contains(QStringLiteral("pdf"));
}

bool AnySelectedConvertible(ILibraryWindow& view)
{
    for (const QString& extension : SelectedExtensions(view)) {
        // The extension is put on a dummy name because the type test takes a file name: "docx"
        // becomes "x.docx".
        if (!extension.isEmpty() && view.Document()->IsConvertibleFileType(QStringLiteral("x.") + extension))
            return true;
    }
    return false;
}

void NewSubCollectionUpdate(ILibraryWindow& view, CommandState& state)
{
    // A new sub-collection is possible only while a collection is selected in the tree.
    state.enable(IsCollection(view.SelectedCollectionItem()));
}

} // namespace

QList<RowFile> FilesOfRows(ILibraryWindow& view, const QList<int>& rows)
{
    QList<RowFile> files;
    CTFiles record(view.Document()->Context());
    // Rows without an entry are left out, so the result can be shorter than rows.
    for (int row : rows) {
        const _CTFiles_Entry* entry = view.Document()->Entry(row);
        if (!entry)
            continue;
        RowFile file;
        file.row = row;
        file.id = entry->idFile;
        file.checkedOut = entry->checkedOut;
        // The database row is preferred for path, name and missing flag; the entry's cached values
        // are used only when the row cannot be read.
        if (record.SelectByID(entry->idFile) && record.rowLoaded()) {
            file.path = record.Path;
            file.name = record.Name;
            file.missing = (record.flags & CTFiles::MissingOnDisk) != 0;
        } else {
            file.path = entry->Path;
            file.name = entry->Name;
            file.missing = entry->missingFlag == 1;
        }
        files << file;
    }
    return files;
}

QList<int> RowsOfFiles(ILibraryWindow& view, const QList<int>& fileIds)
{
    // Duplicate ids count once. The scan stops as soon as it has as many rows as distinct ids, and
    // rows come out in ascending order. Example: ids 7, 7 and 9 make a set of two, so the scan
    // ends at the second matching row.
    const QSet<int> wanted(fileIds.cbegin(), fileIds.cend());
    QList<int> rows;
    CLibraryDoc* doc = view.Document();
    for (int row = 0; row < doc->EntryCount() && rows.size() < wanted.size(); ++row) {
        if (wanted.contains(doc->Entry(row)->idFile))
            rows << row;
    }
    return rows;
}

DeletePlan PlanDelete(quint32 itemData, int repositoryFlag, const QStringList& names)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("LibraryCommands", text); };
    DeletePlan plan;
    const bool one = names.size() == 1;
    // A single name goes into the question; several names get a general wording.
    const QString name = one ? names.first() : QString();
    // A selected collection turns the delete into unlinking from it, whatever the mode.
    if (IsCollection(itemData)) {
        plan.fromCollection = true;
        plan.collectionId = CollectionId(itemData);
        plan.caption = tr("从分类中删除文件");
        plan.question = one ? tr("您确定要从所选分类中删除“%1”吗？").arg(name)
                            : tr("您确定要从所选分类中删除选中的多个文件吗？");
        return plan;
    }
    plan.caption = tr("删除文件");
    // Only repository mode sends files to the trash; otherwise trashFiles stays false and
    // DeleteFileRows removes only the rows.
    plan.trashFiles = repositoryFlag == LibraryMode::Repository;
    if (plan.trashFiles)
        plan.question = one ? tr("您确定要删除“%1”并将其移至回收站吗？").arg(name)
                            : tr("您确定要删除选定的文件并将它们移至回收站吗？");
    else
        plan.question = one ? tr("您确定要删除'%1'吗").arg(name) : tr("您确定要删除选定的文件吗？");
    return plan;
}

PrintCommand PrintCommandFor(const QString& path, const QString& profileFolder, bool lpInstalled)
{
    PrintCommand command;
    auto throughOffice = [&] {
        command.program = QStringLiteral("soffice");
        command.arguments = {QStringLiteral("-env:UserInstallation=") +
                                 QUrl::fromLocalFile(profileFolder).toString(),
                             QStringLiteral("--headless"), QStringLiteral("-p"), path};
    };
    // The suffix is lower-cased, so "Report.DOCX" matches "docx" and goes through soffice.
    const QString suffix = QFileInfo(path).suffix().toLower();
    static const QStringList office = {QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("xls"),
                                       QStringLiteral("xlsx"), QStringLiteral("ppt"),  QStringLiteral("pptx"),
                                       QStringLiteral("odt"),  QStringLiteral("ods"),  QStringLiteral("odp"),
                                       QStringLiteral("rtf"),  QStringLiteral("wps"),  QStringLiteral("et"),
                                       QStringLiteral("dps")};
    if (office.contains(suffix)) {
        throughOffice();
        return command;
    }
    // The type is taken from the extension alone, not from the content.
    const QString mime = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    const bool printable =
        mime == QLatin1String("application/pdf") || mime == QLatin1String("application/postscript") ||
        mime.startsWith(QLatin1String("image/")) || mime.startsWith(QLatin1String("text/"));
    // PDF, PostScript, images and text go to lp when it is installed and to soffice otherwise.
    // Anything else gets no program and is reported as not printable. Example: "scan.png" with lp
    // present gives lp -- scan.png.
    if (printable && !lpInstalled) {
        throughOffice();
    } else if (printable) {
        command.program = QStringLiteral("lp");
        // "--" so that a file named like an option is still a file.
        command.arguments = {QStringLiteral("--"), path};
    }
    return command;
}

QString StatusText(int total, int listed, int selected)
{
    return QCoreApplication::translate("LibraryCommands", "共%1个文件｜当前分类包含文件%2个｜已选中%3个文件")
        .arg(total)
        .arg(listed)
        .arg(selected);
}

int NewCollection(ILibraryWindow& view, bool asChild)
{
    // A new sub-collection falls back to the top level when no collection is selected.
    const int parent = asChild && IsCollection(view.SelectedCollectionItem())
                           ? CollectionId(view.SelectedCollectionItem())
                           : CTCollections::kTopLevel;
    const int id = CreateUniqueCollection(&view.Document()->Database(),
                                          QCoreApplication::translate("LibraryCommands", "新分类"), parent);
    // A negative id means creation failed; the user is told and -1 is returned.
    if (id < 0) {
        view.StoreHost().message(QCoreApplication::translate("LibraryCommands", "无法创建分类"),
                                 QCoreApplication::translate("LibraryCommands", "创建 新分类"),
                                 IStoreHost::Error);
        return -1;
    }
    if (LibraryPanes* panes = view.PaneSet()) {
        // The new collection is selected by its item data, which is the id plus kCollectionOffset.
        // With panes it is added to the tree in place; without them the view is refreshed.
        view.SetSelectedCollectionItem(quint32(id) + kCollectionOffset);
        panes->Collections()->AddCollectionToTree(id);
    } else {
        view.SetSelectedCollectionItem(quint32(id) + kCollectionOffset);
        view.RefreshLibraryView();
    }
    return id;
}

void FillSubmenus(ILibraryWindow& view, const QList<int>& fileIds, QMenu* addCollection,
                  QMenu* removeCollection, QMenu* addTag, QMenu* removeTag)
{
    CLibraryDatabase& db = view.Document()->Database();
    CTCollections collections(&db);
    CIDData notOf;
    CIDData of;
    // notOf enables the add items and of enables the remove items, so each collection is offered
    // only where the change would do something.
    collections.GetCollectionsNotOfFiles(fileIds, notOf);
    collections.GetCollectionsOfFiles(fileIds, of);
    // The menu actions keep this pointer, so the window must outlive the menus.
    ILibraryWindow* target = &view;
    // Each submenu has its own seen set, so a collection listed in one can still be listed in the
    // other.
    QSet<int> seenAdd;
    FillCollectionLevel(
        db, addCollection, CTCollections::kTopLevel, notOf.ids,
        QCoreApplication::translate("LibraryCommands", "-当前-"),
        [target](int id) { ChangeLinks(*target, id, true, true); }, seenAdd);
    QSet<int> seenRemove;
    FillCollectionLevel(
        db, removeCollection, CTCollections::kTopLevel, of.ids,
        QCoreApplication::translate("LibraryCommands", "-this-"),
        [target](int id) { ChangeLinks(*target, id, true, false); }, seenRemove);
    CTTags tags(&db);
    CIDData all;
    tags.GetAllTags(all);
    // The add-tag submenu lists every tag; the remove-tag submenu lists only those on the given
    // files.
    for (int i = 0; i < all.Count(); ++i) {
        const int id = all.ids[i];
        addTag->addAction(all.names[i], addTag, [target, id] { ChangeLinks(*target, id, false, true); });
    }
    CIDData ofFiles;
    tags.GetTagsOfFiles(fileIds, ofFiles);
    for (int i = 0; i < ofFiles.Count(); ++i) {
        const int id = ofFiles.ids[i];
        removeTag->addAction(ofFiles.names[i], removeTag,
                             [target, id] { ChangeLinks(*target, id, false, false); });
    }
    for (QMenu* menu : {addCollection, removeCollection, addTag, removeTag})
        menu->setEnabled(AnyEnabledItem(menu));
}

void Install(ILibraryWindow& view, CommandMap& commands)
{
    // Every handler captures this pointer, so the window must outlive the command map's handlers.
    ILibraryWindow* v = &view;
    auto anySelected = [v](CommandState& s) { s.enable(SelectedCount(*v) > 0); };
    // The workspace knows, also for rows whose texts are not held; it is asked only of the rows its
    // folder has files for, so a large selection costs no read per row.
    auto checkedOutSelected = [v](CommandState& s) {
        // The named ids are read once per update, before the row test. Outside repository mode the
        // set is empty and the command is disabled.
        const QSet<int> named = RepositoryMode(*v) ? v->Workspace().NamedIds() : QSet<int>();
        s.enable(!named.isEmpty() && AnySelected(*v, [v, &named](const _CTFiles_Entry& entry) {
            return named.contains(entry.idFile) && v->Workspace().IsInWorkspace(entry.idFile);
        }));
    };
    commands.on(Cmd::AddFiles, [v] { AddFilesFromDialog(*v); })
        .on(Cmd::NewCollection, [v] { NewCollection(*v, false); })
        .on(Cmd::NewSubCollection, [v] { NewCollection(*v, true); })
        .onUpdate(Cmd::NewSubCollection, [v](CommandState& s) { NewSubCollectionUpdate(*v, s); })
        .on(Cmd::ShowNavigationPane,
            [v] {
                if (v->PaneSet())
                    v->PaneSet()->ToggleBrowser();
            })
        .onUpdate(Cmd::ShowNavigationPane,
                  [v](CommandState& s) {
                      s.enable(v->PaneSet() != nullptr);
                      s.check(v->PaneSet() && v->PaneSet()->Browser()->isVisible());
                  })
        .on(Cmd::ShowTagsPane,
            [v] {
                if (v->PaneSet())
                    v->PaneSet()->ToggleTags();
            })
        .onUpdate(Cmd::ShowTagsPane,
                  [v](CommandState& s) {
                      s.enable(v->PaneSet() != nullptr);
                      s.check(v->PaneSet() && v->PaneSet()->Tags()->isVisible());
                  })
        .on(Cmd::ShowPreviewPane,
            [v] {
                if (v->PaneSet())
                    v->PaneSet()->TogglePreview();
            })
        .onUpdate(Cmd::ShowPreviewPane,
                  [v](CommandState& s) {
                      s.enable(v->PaneSet() != nullptr);
                      s.check(v->PaneSet() && v->PaneSet()->Preview()->isVisible());
                  })
        .onUpdate(Cmd::ViewList, [v](CommandState& s) { s.check(v->ViewMode() == FileListView::Details); })
        .onUpdate(Cmd::ViewIcons, [v](CommandState& s) { s.check(v->ViewMode() == FileListView::Icons); })
        .onUpdate(Cmd::ViewThumbnails,
                  [v](CommandState& s) { s.check(v->ViewMode() == FileListView::Thumbnails); })
        // The search box's Enter runs the search: the list reloads with the box's text.
        .on(Cmd::SearchBox, [v] { v->RefreshLibraryView(); })
        .onUpdate(Cmd::StatusPane,
                  [v](CommandState& s) {
                      const int total = v->Document()->LibraryFileCount();
                      // A negative total leaves the status text as it was.
                      if (total >= 0)
                          s.setText(StatusText(total, v->Document()->EntryCount(), SelectedCount(*v)));
                  })
        .on(Cmd::OpenSelected,
            [v] {
                if (v->FileList())
                    v->OpenFiles(v->FileList()->SelectedRows());
            })
        .onUpdate(Cmd::OpenSelected,
                  [v](CommandState& s) {
                      // Open is enabled while any selected row is not checked out.
                      s.enable(
                          AnySelected(*v, [](const _CTFiles_Entry& entry) { return !entry.checkedOut; }));
                  })
        .on(Cmd::PdfPreview,
            [v] {
                // Enabled when any selected file is a PDF, but it acts only on a single selection.
                if (v->FileList() && v->FileList()->SelectedRows().size() == 1)
                    v->OpenFiles(v->FileList()->SelectedRows());
            })
        .onUpdate(Cmd::PdfPreview, [v](CommandState& s) { s.enable(AnySelectedPdf(*v)); })
        .onUpdate(Cmd::ConvertToPdf, [v](CommandState& s) { s.enable(AnySelectedConvertible(*v)); })
        .on(Cmd::OpenInPdfViewer,
            [v] {
                for (const RowFile& file : SelectedFiles(*v)) {
                    // Files missing on disk are skipped without a message.
                    if (ILibraryWindow::FileExistsOnDisk(file.path))
                        OpenPath(file.path);
                }
            })
        .onUpdate(Cmd::OpenInPdfViewer, [v](CommandState& s) { s.enable(AnySelectedPdf(*v)); })
        .on(Cmd::PrintSelected, [v] { PrintFiles(*v); })
        .onUpdate(Cmd::PrintSelected, anySelected)
        .on(Cmd::SendByMail, [v] { MailFiles(*v); })
        .onUpdate(Cmd::SendByMail, anySelected)
        .on(Cmd::ShowInFolder, [v] { ShowSelectedInFolder(*v); })
        .onUpdate(Cmd::ShowInFolder, [v](CommandState& s) { s.enable(SelectedCount(*v) == 1); })
        .on(Cmd::CopyFiles,
            [v] {
                if (v->FileList())
                    v->FileList()->CopyOrDragFiles(true);
            })
        .on(Cmd::DeleteFiles, [v] { DeleteFileRows(*v, SelectedFiles(*v)); })
        .onUpdate(Cmd::DeleteFiles, anySelected)
        // The workspace commands: a copy to make, or copies to take back.
        .onUpdate(Cmd::AddToWorkspace,
                  [v](CommandState& s) {
                      // Enabled in repository mode while at least one selected file has no working
                      // copy yet.
                      s.enable(RepositoryMode(*v) && AnySelected(*v, [v](const _CTFiles_Entry& entry) {
                                   return !v->Workspace().IsInWorkspace(entry.idFile);
                               }));
                  })
        .onUpdate(Cmd::RemoveFromWorkspace, checkedOutSelected)
        .onUpdate(Cmd::CloseSelectedFile, checkedOutSelected);
    // The row menu's exports are the program's, over the selected files: they run at the program's
    // end of the chain, where the ribbon's exports run too.
    for (const auto& [rowEntry, ribbon] :
         {std::pair{int(Cmd::ExportSelectedToZip), int(Cmd::ExportZip)},
          std::pair{int(Cmd::ExportSelectedToFolder), int(Cmd::ExportFolder)}}) {
        const int program = ribbon;
        commands.onUpdate(rowEntry, [v, program](CommandState& s) {
            // The row-menu entry is enabled only while there is a selection and the router reports
            // the program's own export command as enabled.
            s.enable(SelectedCount(*v) > 0 && v->Host().commandRouter().query(program).enabled);
        });
    }
}

} // namespace LibraryCommands
