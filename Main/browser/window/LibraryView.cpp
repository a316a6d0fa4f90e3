/*
 * CLibraryView is a library window's central widget. It reads the library's mode and folders from
 * the database, hosts the document file list, docks the side panes around it and acts as the
 * target for the window's commands. The constructor only sets column widths, the layout and the
 * command handlers. Create must succeed before InitialUpdate fills the list; a failed Create
 * reports the library as failed to the host. RefreshLibraryView refreshes the visible panes, then
 * reloads the list through FillFileEntries with a filter built from pane criteria, search text and
 * sort. Column widths and order are kept in QSettings between sessions.
 */
#include "browser/window/LibraryView.h"

#include "browser/document/BrowserHost.h"
#include "browser/document/LibraryDoc.h"
#include "browser/filelist/DocumentFileList.h"
#include "browser/filelist/ViewWorkspace.h"
#include "browser/missingfiles/MissingFileResolver.h"
#include "browser/panes/BrowserPanel.h"
#include "browser/panes/LibraryPanes.h"
#include "browser/panes/PreviewPanel.h"
#include "browser/panes/TagsPanel.h"
#include "browser/window/LibraryCommands.h"
#include "browser/window/LibraryOrganiseCommands.h"
#include "browser/window/LibrarySettingsCommand.h"
#include "browser/window/LibraryWrites.h"
#include "browser/window/MissingRows.h"
#include "store/tables/FileListQuery.h"

#include "command/CommandIds.h"
#include "command/CommandRouter.h"
#include "pdf/conversion/ConvertLibraryFiles.h"
#include "store/files/Shortcut.h"
#include "store/host/StoreHost.h"
#include "store/intake/AddFileOptions.h"
#include "store/intake/RepositoryImport.h"
#include "store/schema/SetInfo.h"
#include "workspace/Workspace.h"

#include "pdf/binding/PdfLibraryDispatch.h"
#include "store/dbfiles/HeldDatabaseFiles.h"
#include "ui/OutlookBar.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QVBoxLayout>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A new QSettings object on each call; it holds the column widths and column order.
QSettings Profile()
{
    return QSettings(QStringLiteral("Pellam Software"), QStringLiteral("沛澜智慧文档管理"));
}

// Group holding the "HeaderN" widths and the "ColumnsOrder" block.
const QString kHeaders = QStringLiteral("Headers");

} // namespace

CLibraryView::CLibraryView(CLibraryDoc* doc, IBrowserHost& host, QMainWindow* dockHost, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_host(host), m_dockHost(dockHost),
      m_pdf(std::make_unique<CPdfLibraryDispatch>()),
      m_workspace(std::make_unique<CWorkspace>(*doc->Context()->host))
{
    // initialWidth is where the columns start. defaultWidth is kept for toggling a column back on
    // and for reset.
    for (int c = 0; c < FileListColumns::kCount; ++c) {
        m_widths[size_t(c)] = FileListColumns::kColumns[c].initialWidth;
        m_defaultWidths[size_t(c)] = FileListColumns::kColumns[c].defaultWidth;
    }
    // Runs after the initial values are set, so only widths found in the profile replace them.
    LoadColumnWidths();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The handlers exist from construction on, before Create builds the list. The handlers that
    // use the list check m_list first.
    registerCommands();
}

IStoreHost& CLibraryView::StoreHost() const
{
    return *m_doc->Context()->host;
}

CLibraryView::~CLibraryView()
{
    // Only a created list has widths and an order to save.
    if (m_list) {
        SaveColumnWidths();
        SaveColumnsOrder();
        m_list->Model()->SetWorkspaceQuery({});
    }
    // Waits for a running scan. The document may be gone already: its child frame deletes it first.
    m_workspace.reset();
}

bool CLibraryView::readLibrarySettings()
{
    struct Setting
    {
        const char* name;
        const char* failure;
    };
    // Read in this order. The first failure stops reading and leaves its message in m_createError.
    static const Setting settings[] = {
        {kSettingIsRepository, QT_TRANSLATE_NOOP("CLibraryView", "获取存储库配置失败")},
        {kSettingRepository, QT_TRANSLATE_NOOP("CLibraryView", "获取存储库失败")},
        {kSettingWorkspace, QT_TRANSLATE_NOOP("CLibraryView", "获取工作区失败")},
        {kSettingWorkspaceType, QT_TRANSLATE_NOOP("CLibraryView", "获取工作区类型失败")},
    };
    for (const Setting& setting : settings) {
        QString value;
        // A closed document counts as a failed read.
        const bool ok = m_doc->IsOpen() &&
                        ReadLibrarySetting(m_doc->Database(), QString::fromLatin1(setting.name), value) == 1;
        if (!ok) {
            m_createError = QCoreApplication::translate("CLibraryView", setting.failure);
            return false;
        }
        const QString name = QString::fromLatin1(setting.name);
        if (name == QLatin1String(kSettingIsRepository)) {
            m_settings.repositoryFlag =
                value == QLatin1String("YES") ? LibraryMode::Repository : LibraryMode::Direct;
            m_doc->Context()->repositoryFlag = m_settings.repositoryFlag;
            // Workspace buttons are added as soon as repository mode is read.
            if (m_settings.repositoryFlag == LibraryMode::Repository)
                m_host.addWorkspaceButtons();
        } else if (name == QLatin1String(kSettingRepository)) {
            m_settings.repositoryFolder = value;
        } else if (name == QLatin1String(kSettingWorkspace)) {
            m_settings.workspaceFolder = value;
        } else if (value == QLatin1String("0") || value == QLatin1String("1") ||
                   value == QLatin1String("2")) {
            m_settings.workspaceType = value.toInt();
            m_doc->Context()->workspaceType = m_settings.workspaceType;
        }
    }
    return true;
}

bool CLibraryView::Create()
{
    // The PDF component is checked first. Without it, no settings are read.
    if (!m_pdf->Created()) {
        m_createError = tr("无法创建 PDF 组件");
        return false;
    }
    if (!readLibrarySettings()) {
        // Only this window closes; the library is reported closed so that it is not reopened.
        StoreHost().message(m_createError, tr("沛澜智慧文档管理"), IStoreHost::Error);
        m_host.libraryFailed(m_doc->Path(), m_settings.repositoryFlag);
        return false;
    }
    // The repository folder is set before the workspace folder is claimed.
    m_doc->Repository().SetFolder(m_settings.repositoryFolder);
    // The window keeps the folder that ClaimWorkspaceFolder returns, not the stored one. The claim
    // is kept in m_workspaceClaim.
    m_settings.workspaceFolder = ClaimWorkspaceFolder(m_settings.workspaceFolder, m_doc->Path(),
                                                      m_doc->Database(), StoreHost(), m_workspaceClaim);

    m_list = new CDocumentFileList(m_host.commandRouter(), this);
    m_list->setObjectName(QStringLiteral("fileList"));
    m_list->SetDocument(m_doc);
    layout()->addWidget(m_list);
    // Sort order is part of the filter, so a sort change reloads the whole view.
    connect(m_list, &CDocumentFileList::sortChanged, this, [this] { RefreshLibraryView(); });
    connect(m_list, &CDocumentFileList::openRequested, this, &CLibraryView::OpenFiles);
    connect(m_list, &CDocumentFileList::filesDropped, this, &CLibraryView::ImportDroppedFiles);
    // The list asks the view for a fresh menu for the rows it is given each time.
    m_list->SetRowMenuBuilder(
        [this](const QList<int>& rows, QWidget* parent) { return RowMenuFor(rows, parent); });
    connect(m_list, &CDocumentFileList::previewRequested, this, [this] {
        // Like the other pane refreshes, this runs only when the callback is set and the preview
        // pane is visible.
        if (m_panes.refreshPreview && m_paneSet && m_paneSet->Preview()->isVisible())
            m_panes.refreshPreview();
    });

    WireWorkspace(*this, *m_workspace);

    // Without a dock host, createDocks succeeds with no panes.
    if (!createDocks()) {
        m_host.libraryFailed(m_doc->Path(), m_settings.repositoryFlag);
        return false;
    }
    // Set only after every step has succeeded. InitialUpdate does nothing until then.
    m_created = true;
    ReportShown();
    return true;
}

bool CLibraryView::createDocks()
{
    // With no dock host, m_paneSet stays null, and every pane refresh guarded by it is skipped.
    if (!m_dockHost)
        return true;
    m_paneSet = new LibraryPanes(*this, m_dockHost);
    m_dockHost->addDockWidget(Qt::LeftDockWidgetArea, m_paneSet->Shortcuts());
    m_dockHost->addDockWidget(Qt::RightDockWidgetArea, m_paneSet->Tags());
    m_dockHost->addDockWidget(Qt::TopDockWidgetArea, m_paneSet->Browser());
    m_dockHost->addDockWidget(Qt::LeftDockWidgetArea, m_paneSet->Preview());
    // The preview goes below the shortcuts on the left and stays hidden until it is shown.
    m_dockHost->splitDockWidget(m_paneSet->Shortcuts(), m_paneSet->Preview(), Qt::Vertical);
    m_paneSet->Preview()->hide();
    return m_paneSet->Initialize();
}

bool CLibraryView::onCommand(int id)
{
    // On a read-only database, commands that write are swallowed. Returning true stops the router
    // from passing them on.
    if (m_doc->Database().IsReadOnly() && CommandWritesLibrary(id))
        return true;
    return CommandTargetBase::onCommand(id);
}

bool CLibraryView::onUpdateCommand(CommandState& state)
{
    // Writing commands are shown disabled while the database is read-only.
    if (m_doc->Database().IsReadOnly() && CommandWritesLibrary(state.id)) {
        state.enable(false);
        return true;
    }
    return CommandTargetBase::onUpdateCommand(state);
}

void CLibraryView::RouteCommand(int id)
{
    // Commands not handled here go to the host's router.
    if (!onCommand(id))
        m_host.commandRouter().route(id);
}

CommandState CLibraryView::StateOf(int id)
{
    CommandState state;
    state.id = id;
    // With no update handler, a command is enabled exactly when a handler is registered for it.
    if (!onUpdateCommand(state))
        state.enabled = hasCommand(id);
    return state;
}

void CLibraryView::InitialUpdate()
{
    if (!m_created)
        return;
    SetUpColumns();
    LoadFileList();
    m_host.showLibraryCategory();
}

void CLibraryView::RefreshLibraryView()
{
    // Each pane refresh needs its callback, the pane set and a visible pane. The preview is
    // refreshed after the list is reloaded, so it follows the new list.
    if (m_panes.refreshBrowser && m_paneSet && m_paneSet->Browser()->isVisible())
        m_panes.refreshBrowser();
    if (m_panes.refreshTags && m_paneSet && m_paneSet->Tags()->isVisible())
        m_panes.refreshTags();
    LoadFileList();
    if (m_panes.refreshPreview && m_paneSet && m_paneSet->Preview()->isVisible())
        m_panes.refreshPreview();
}

void CLibraryView::LoadFileList()
{
    if (!m_list)
        return;
    // The chosen files stay chosen when they are still listed (after tagging, a drop, an edit).
    const QList<int> selectedIds = SelectedFileIds();
    // The wait cursor and the disabled updates are both undone at the end of this method.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_list->setUpdatesEnabled(false);
    m_list->BeginReload();
    FileListFilter filter;
    filter.itemData = m_collectionItem;
    if (m_panes.browserCriteria)
        filter.browserCriteria = m_panes.browserCriteria();
    if (m_panes.tagsCriteria)
        filter.tagsCriteria = m_panes.tagsCriteria();
    // False when there is no callback.
    filter.tagsListed = m_panes.tagsListed && m_panes.tagsListed();
    filter.searchText = m_host.searchText();
    filter.searchField = m_host.searchField();
    filter.sortColumn = m_list->SortColumn();
    filter.ascending = m_list->SortAscending();
    FillFileEntries(*m_doc, filter);
    m_list->SetViewMode(m_viewMode);
    if (!selectedIds.isEmpty())
        m_list->SelectRows(LibraryCommands::RowsOfFiles(*this, selectedIds));
    m_list->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    // The status text and the commands' states follow the new list.
    m_host.commandRouter().requestUpdate();
}

void CLibraryView::ReportShown()
{
    m_host.libraryShown(m_doc->Path(), m_settings.repositoryFlag, this);
}

void CLibraryView::SetSettings(const LibrarySettings& settings)
{
    m_settings = settings;
    // The library context gets the same mode and workspace type, so code reading the context
    // agrees with the window.
    m_doc->Context()->repositoryFlag = settings.repositoryFlag;
    m_doc->Context()->workspaceType = settings.workspaceType;
}

void CLibraryView::SetViewMode(int mode)
{
    // Out-of-range modes and the current mode are ignored.
    if (mode == m_viewMode || mode < Details || mode > Thumbnails)
        return;
    m_viewMode = mode;
    if (m_list)
        m_list->SetViewMode(mode);
}

void CLibraryView::OpenFiles(const QList<int>& rows)
{
    QList<LibraryCommands::RowFile> files = LibraryCommands::FilesOfRows(*this, rows);
    // A file gone from disk is asked about; the others open whatever the answer.
    const MissingRowsOutcome outcome =
        ResolveMissingRows(*missingFileResolver(), files, rows.size() > 1,
                           [](const LibraryCommands::RowFile& file) { return !FileExistsOnDisk(file.path); });
    if (outcome.changed) {
        RefreshLibraryView();
        // The list was read again and rows may have moved, so the files are found again by id.
        files = LibraryCommands::FilesOfRows(*this, LibraryCommands::RowsOfFiles(*this, outcome.fileIds));
    }
    for (const LibraryCommands::RowFile& file : files) {
        // Files still missing after the questions are skipped.
        if (!FileExistsOnDisk(file.path))
            continue;
        // Repository files open through their checked-out copy.
        if (m_settings.repositoryFlag == LibraryMode::Repository) {
            OpenThroughWorkspace(*this, *m_workspace, file.row);
            continue;
        }
        m_host.openFileWithViewer(file.path, m_doc->Path());
    }
    if (m_list)
        m_list->CurrentView()->viewport()->update();
}

// A new resolver is made for each call, with the host's questions and this window's removal.
std::unique_ptr<MissingFileResolver> CLibraryView::missingFileResolver()
{
    auto resolver = std::make_unique<MissingFileResolver>(m_doc->Context(), this);
    // "移除" is the delete command for that file: it asks, and in a collection only unlinks.
    resolver->setRemoveEntry([this](const MissingFileResolver::Entry& entry) {
        LibraryCommands::RowFile file;
        file.id = entry.idFile;
        file.path = entry.path;
        file.name = entry.name;
        file.missing = true;
        // Reports Removed only when the delete was confirmed. Otherwise the entry is Kept.
        return LibraryCommands::DeleteFileRows(*this, {file}) ? MissingFileResolver::Outcome::Removed
                                                              : MissingFileResolver::Outcome::Kept;
    });
    m_host.setUpMissingFileQuestions(*resolver);
    return resolver;
}

QMenu* CLibraryView::RowMenuFor(const QList<int>& rows, QWidget* parent)
{
    const QList<LibraryCommands::RowFile> files = LibraryCommands::FilesOfRows(*this, rows);
    const MissingRowsOutcome outcome =
        ResolveMissingRows(*missingFileResolver(), files, rows.size() > 1,
                           [](const LibraryCommands::RowFile& file) { return file.missing; });
    if (outcome.changed)
        RefreshLibraryView();
    // A cancelled question, or no files left, gives no menu.
    if (outcome.cancelled || outcome.fileIds.isEmpty())
        return nullptr;
    if (!outcome.changed)
        return BuildRowMenu(rows, parent);
    // The list was read again: the menu is for the files that are left, selected anew.
    const QList<int> left = LibraryCommands::RowsOfFiles(*this, outcome.fileIds);
    m_list->SelectRows(left);
    return left.isEmpty() ? nullptr : BuildRowMenu(left, parent);
}

bool ILibraryWindow::FileExistsOnDisk(const QString& path)
{
    if (path.isEmpty())
        return false;
    // An open database is there; a descriptor of our own would drop the process's locks on it.
    if (IsHeldDatabaseFile(path))
        return true;
    // Opened read-only and non-blocking, closed on exec, and closed again at once: only whether
    // the open succeeds matters.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // Only these errors mean the path is absent. Any other error, such as a permission denial,
    // counts the file as present.
    return !(errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || errno == EINVAL);
}

int CLibraryView::ImportDroppedFiles(const QStringList& paths)
{
    // Nothing is imported into a read-only library; the result is 0.
    if (m_doc->Database().IsReadOnly())
        return 0;
    QStringList files;
    QStringList outside;
    for (const QString& dropped : paths) {
        const QString target = ResolveLinkTarget(dropped);
        // An empty link target means the dropped path itself is used.
        const QFileInfo item(target.isEmpty() ? dropped : target);
        // Folders are gathered with their subfolders. Paths that are neither a folder nor a file
        // are skipped.
        if (item.isDir())
            GatherFilesForImport(item.absoluteFilePath(), true, files, StoreHost(), &outside);
        else if (item.isFile())
            files << item.absoluteFilePath();
    }
    int added = 0;
    if (!files.isEmpty()) {
        AddFileOptions options;
        // Dropped files join the collection chosen in the pane.
        options.collectionValue = CollectionItemData::CollectionId(m_collectionItem);
        added = ImportFilesToRepository(files, &options, m_doc->Repository(), false);
    }
    TellLinksOutside(StoreHost(), outside);
    // The view is read again only when something was added.
    if (added > 0)
        RefreshLibraryView();
    return added;
}

QMenu* CLibraryView::BuildRowMenu(const QList<int>& rows, QWidget* parent)
{
    // Rows of files missing on disk are left to their own dialogs.
    const bool anyPresent = std::any_of(rows.begin(), rows.end(), [this](int row) {
        const std::optional<_CTFiles_Entry> entry = m_doc->ReadEntry(row);
        return entry && entry->missingFlag != 1;
    });
    if (!anyPresent)
        return nullptr;
    struct Item
    {
        int id;
        const char* caption;
    };
    // Each {0, nullptr} entry is a separator. It also returns the target to the top menu, which
    // ends the export submenu.
    static const Item items[] = {
        {Cmd::PrintSelected, QT_TRANSLATE_NOOP("CLibraryView", "打印\tCtrl+P")},
        {Cmd::OpenSelected, QT_TRANSLATE_NOOP("CLibraryView", "打开并编辑文件\tCtrl+O")},
        {Cmd::CloseSelectedFile, QT_TRANSLATE_NOOP("CLibraryView", "关闭文件\tCtrl+W")},
        {Cmd::SendByMail, QT_TRANSLATE_NOOP("CLibraryView", "附加到电子邮件并发送\tCtrl+M")},
        {0, nullptr},
        {Cmd::ExportSelectedToZip, QT_TRANSLATE_NOOP("CLibraryView", "ZIP 压缩文档")},
        {Cmd::ExportSelectedToFolder, QT_TRANSLATE_NOOP("CLibraryView", "文件夹")},
        {0, nullptr},
        {Cmd::PdfPreview, QT_TRANSLATE_NOOP("CLibraryView", "PDF 预览")},
        {Cmd::OpenInPdfViewer, QT_TRANSLATE_NOOP("CLibraryView", "从默认 PDF 查看器中打开")},
        {Cmd::ConvertToPdf, QT_TRANSLATE_NOOP("CLibraryView", "转换为 PDF")},
        {0, nullptr},
        {Cmd::AddToCollection, QT_TRANSLATE_NOOP("CLibraryView", "添加至分类")},
        {Cmd::RemoveFromCollection, QT_TRANSLATE_NOOP("CLibraryView", "移除分类")},
        {Cmd::AddToTag, QT_TRANSLATE_NOOP("CLibraryView", "添加至标签")},
        {Cmd::RemoveFromTag, QT_TRANSLATE_NOOP("CLibraryView", "移除标签")},
        {0, nullptr},
        {Cmd::ShowInFolder, QT_TRANSLATE_NOOP("CLibraryView", "在文件管理器中显示")},
        {Cmd::CopyFiles, QT_TRANSLATE_NOOP("CLibraryView", "复制")},
        {Cmd::DeleteFiles, QT_TRANSLATE_NOOP("CLibraryView", "删除")},
        {Cmd::RenameFile, QT_TRANSLATE_NOOP("CLibraryView", "重命名")},
        {0, nullptr},
        {Cmd::FileProperties, QT_TRANSLATE_NOOP("CLibraryView", "属性\tCtrl+E")},
    };
    auto* menu = new QMenu(parent);
    QMenu* target = menu;
    QList<int> ids;
    for (int row : rows) {
        // Rows without an entry add no id to the submenus.
        if (const _CTFiles_Entry* entry = m_doc->Entry(row))
            ids << entry->idFile;
    }
    std::array<QMenu*, 4> submenus{};
    for (const Item& item : items) {
        if (!item.caption) {
            target = menu;
            menu->addSeparator();
            continue;
        }
        // The export submenu starts at the ZIP item and takes items until the next separator.
        if (item.id == Cmd::ExportSelectedToZip)
            target = menu->addMenu(tr("导出至"));
        const QString caption = QCoreApplication::translate("CLibraryView", item.caption);
        const int id = item.id;
        // The collection and tag items are submenus whose items carry their own ids.
        if (id >= Cmd::AddToCollection && id <= Cmd::RemoveFromTag) {
            submenus[size_t(id - Cmd::AddToCollection)] = target->addMenu(caption);
            continue;
        }
        QAction* action = target->addAction(caption);
        connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
        action->setEnabled(StateOf(id).enabled);
        // Rename overrides its state and is enabled only for a single row.
        if (id == Cmd::RenameFile)
            action->setEnabled(hasCommand(id) && rows.size() == 1);
    }
    LibraryCommands::FillSubmenus(*this, ids, submenus[0], submenus[1], submenus[2], submenus[3]);
    return menu;
}

void CLibraryView::SetUpColumns()
{
    if (!m_list)
        return;
    for (int c = 0; c < FileListColumns::kCount; ++c) {
        // A width of -1 means the column's default width is used.
        const int width = m_widths[size_t(c)] == -1 ? m_defaultWidths[size_t(c)] : m_widths[size_t(c)];
        m_list->SetColumnWidth(c, width);
    }
    // Order is loaded after the widths are set.
    LoadColumnsOrder();
}

void CLibraryView::LoadColumnWidths()
{
    QSettings profile = Profile();
    profile.beginGroup(kHeaders);
    for (int n = 1; n <= FileListColumns::kCount; ++n) {
        bool ok = false;
        // Keys Header1 to HeaderN hold columns 0 to N-1. A missing or non-numeric value keeps the
        // current width.
        const int stored = profile.value(QStringLiteral("Header%1").arg(n)).toInt(&ok);
        if (ok)
            m_widths[size_t(n - 1)] = stored;
    }
}

void CLibraryView::SaveColumnWidths()
{
    if (!m_list)
        return;
    QSettings profile = Profile();
    profile.beginGroup(kHeaders);
    for (int n = 1; n <= FileListColumns::kCount; ++n)
        profile.setValue(QStringLiteral("Header%1").arg(n), m_list->ColumnWidth(n - 1));
}

void CLibraryView::LoadColumnsOrder()
{
    QSettings profile = Profile();
    const QByteArray block = profile.value(kHeaders + QStringLiteral("/ColumnsOrder")).toByteArray();
    const int columns = m_list->Header()->count();
    // One int32 per column of the header; a block of another size is ignored.
    if (block.size() != columns * 4)
        return;
    QList<int> order;
    for (int i = 0; i < columns; ++i)
        order << qFromLittleEndian<qint32>(block.constData() + 4 * i);
    m_list->SetColumnOrder(order);
}

void CLibraryView::SaveColumnsOrder()
{
    if (!m_list)
        return;
    QByteArray block;
    for (int column : m_list->ColumnOrder()) {
        char bytes[4];
        qToLittleEndian<qint32>(column, bytes);
        block.append(bytes, 4);
    }
    QSettings profile = Profile();
    profile.setValue(kHeaders + QStringLiteral("/ColumnsOrder"), block);
}

void CLibraryView::OnToggleColumn(int column)
{
    if (!m_list || column < 0 || column >= FileListColumns::kCount)
        return;
    // A visible column is hidden with width 0; a hidden one gets its default width back. m_widths
    // follows, so the saved widths match.
    const int width = m_list->ColumnWidth(column) != 0 ? 0 : m_defaultWidths[size_t(column)];
    m_widths[size_t(column)] = width;
    m_list->SetColumnWidth(column, width);
    m_list->update();
}

void CLibraryView::OnResetColumns()
{
    if (!m_list)
        return;
    QList<int> order;
    // Reset restores the identity order and the default widths, and both are saved at once.
    for (int c = 0; c < FileListColumns::kCount; ++c) {
        order << c;
        m_widths[size_t(c)] = m_defaultWidths[size_t(c)];
        m_list->SetColumnWidth(c, m_widths[size_t(c)]);
    }
    m_list->SetColumnOrder(order);
    SaveColumnWidths();
    SaveColumnsOrder();
    m_list->update();
}

void CLibraryView::registerCommands()
{
    using namespace FileListColumns;
    // A toggle command's id minus kToggleFirst is the column index. The item is checked while that
    // column's width is above 0.
    commands()
        .onRange(kToggleFirst, kToggleLast, [this](int id) { OnToggleColumn(id - kToggleFirst); })
        .onUpdateRange(kToggleFirst, kToggleLast,
                       [this](CommandState& state) {
                           state.check(m_list && m_list->ColumnWidth(state.id - kToggleFirst) > 0);
                       })
        .on(kResetColumns, [this] { OnResetColumns(); })
        .on(Cmd::AddToWorkspace, [this] { OpenFiles(m_list ? m_list->SelectedRows() : QList<int>()); })
        .on(Cmd::RemoveFromWorkspace, [this] { CloseWorkspaceFiles(*this, *m_workspace); })
        .on(Cmd::CloseSelectedFile, [this] { CloseWorkspaceFiles(*this, *m_workspace); })
        .on(Cmd::ViewList,
            [this] {
                SetViewMode(Details);
                RefreshLibraryView();
            })
        .on(Cmd::ViewIcons,
            [this] {
                SetViewMode(Icons);
                RefreshLibraryView();
            })
        .on(Cmd::ViewThumbnails,
            [this] {
                SetViewMode(Thumbnails);
                RefreshLibraryView();
            })
        .on(Cmd::ConvertToPdf, [this] { ConvertSelectionToPdf(); });
    LibraryCommands::Install(*this, commands());
    // The view takes these and does nothing with them.
    for (int ignored : {int(Cmd::LibraryIgnored), int(Cmd::ExportMenu), int(Cmd::ImportMenu)})
        commands().on(ignored, [] {});
    RegisterOrganiseCommands(*this, commands());
    // After the organisation commands: the settings are applied while the assistant is stopped.
    LibrarySettingsCommand::Install(*this, commands(), StoreHost());
}

QList<int> CLibraryView::SelectedFileIds() const
{
    QList<int> ids;
    if (!m_list)
        return ids;
    // Selected rows with no entry are skipped.
    for (const int row : m_list->SelectedRows()) {
        if (const _CTFiles_Entry* entry = m_doc->Entry(row))
            ids << entry->idFile;
    }
    return ids;
}

void CLibraryView::ConvertSelectionToPdf()
{
    const QList<int> ids = SelectedFileIds();
    const auto convertible = [this](const QString& path) { return m_doc->IsConvertibleFileType(path); };
    // The view is read again only when the conversion reports success.
    if (ConvertLibraryFiles(ConversionTarget{m_doc->Context(), &m_doc->Repository()}, ids, convertible,
                            StoreHost(), window()))
        RefreshLibraryView();
}
