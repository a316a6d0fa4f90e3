#include "workspace/Workspace.h"

#include "workspace/TWorkSpaceWnd.h"
#include "workspace/WorkspaceNotifier.h"
#include "workspace/WorkspaceStamp.h"

#include "store/dbfiles/HeldDatabaseFiles.h"
#include "store/dbfiles/LibraryBackup.h"
#include "store/files/DiskFull.h"
#include "store/files/FindData.h"
#include "store/files/IntakeFilters.h"
#include "store/host/StoreHost.h"
#include "store/properties/DocumentProperties.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>

#include <sys/stat.h>

namespace {

// Besides the first, a row's copy may take this many other names while other files hold them.
constexpr int kCopyNames = 10;

// The k-th name of a copy: "000012_report.txt", then "000012_report (2).txt" and on.
QString copyName(const QString& first, int k)
{
    if (k == 1)
        return first;
    qsizetype dot = first.lastIndexOf(QLatin1Char('.'));
    if (dot <= first.indexOf(QLatin1Char('_')) + 1)
        dot = first.size();
    return first.left(dot) + QStringLiteral(" (%1)").arg(k) + first.mid(dot);
}

// A name taken by anything, a dangling symbolic link too.
bool nameTaken(const QString& path)
{
    struct stat st
    {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The repository file's own name: it starts with the id, and no two files share it. A name that
// does not (a library from elsewhere) is given the id, as the scan finds copies by it.
QString firstCopyName(const CopyOwner& owner)
{
    if (WorkspaceFileId(owner.source) == owner.idFile)
        return owner.source;
    return QString::asprintf("%06d_", owner.idFile) + owner.source;
}

bool isCopy(CopyChange change)
{
    return change == CopyChange::Unchanged || change == CopyChange::Changed || change == CopyChange::Replaced;
}

// The copy into a temporary file beside the target, renamed over it only when complete, so that a
// failed or interrupted restore leaves the repository file as it was. False also when the copy
// changed while it was read (its editor is still writing).
bool replaceWithCopy(const QString& copyPath, const QString& targetPath)
{
    if (IsHeldDatabaseFile(copyPath)) {
        // A working copy open as a library here: read through SQLite, keeping the process's locks,
        // into a name of its own beside the target.
        QTemporaryFile placeholder(targetPath + QStringLiteral(".XXXXXX.pellam-part"));
        placeholder.setAutoRemove(false);
        if (!placeholder.open())
            return false;
        const QString part = placeholder.fileName();
        placeholder.close();
        if (CopyLibraryFile(copyPath, part) &&
            ::rename(QFile::encodeName(part).constData(), QFile::encodeName(targetPath).constData()) == 0)
            return true;
        QFile::remove(part);
        return false;
    }
    WIN32_FIND_DATAW before;
    if (!ReadFindData(copyPath, before))
        return false;
    QFile source(copyPath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(targetPath);
    target.setDirectWriteFallback(false);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    while (!(block = source.read(1 << 20)).isEmpty()) {
        if (target.write(block) != block.size()) {
            target.cancelWriting();
            return false;
        }
    }
    WIN32_FIND_DATAW after;
    if (source.error() != QFileDevice::NoError || !ReadFindData(copyPath, after) ||
        !(after.ftLastWriteTime == before.ftLastWriteTime) || FindDataSize(after) != FindDataSize(before)) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

} // namespace

CWorkspace::CWorkspace(IStoreHost& host, IWorkspaceNotifier* notifier, QObject* parent)
    : QObject(parent), m_host(host), m_notifier(notifier)
{
    if (!m_notifier) {
        m_ownNotifier = std::make_unique<DesktopNotifier>(host);
        m_notifier = m_ownNotifier.get();
    }
    connect(this, &CWorkspace::scanCompleted, this, &CWorkspace::applyScan, Qt::QueuedConnection);
}

CWorkspace::~CWorkspace()
{
    StopWorkspaceMonitor();
}

void CWorkspace::SetContext(LibraryContext* context)
{
    m_context = context;
    m_library = context && !context->libraryPath.isEmpty() ? IdentifyLibrary(context->libraryPath)
                                                           : LibraryIdentity();
}

bool CWorkspace::StartWorkspaceMonitor(const QString& folder)
{
    SetFolder(folder);
    if (m_timerWindow)
        m_timerWindow->Restart();
    else
        m_timerWindow = std::make_unique<CTWorkSpaceWnd>(*this, kScanIntervalMs);
    return true;
}

void CWorkspace::StopWorkspaceMonitor()
{
    m_timerWindow.reset();
    m_stopRequested = true;
    finishScanThread();
    ++m_generation;
    m_folder.clear();
    QMutexLocker lock(&m_lock);
    m_changedIds.clear();
    m_unsavedFiles = false;
}

void CWorkspace::SetFolder(const QString& folder)
{
    if (m_scanThread.joinable()) {
        m_stopRequested = true;
        finishScanThread();
        ++m_generation;
    }
    m_folder = folder;
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

void CWorkspace::finishScanThread()
{
    m_scanThread.join();
}

void CWorkspace::OnTimerTick()
{
    if (m_scanThread.joinable()) {
        if (!m_scanDone)
            return;
        finishScanThread();
    }
    if (m_folder.isEmpty())
        return;
    m_stopRequested = false;
    m_scanDone = false;
    const int type = m_context ? m_context->workspaceType : int(WorkspacePolicy::IgnoreChanges);
    m_scanThread = JoinableThread(
        QStringLiteral("WorkspaceScan"), [this, folder = m_folder, library = m_library,
                                          hook = m_scanEntryHook, type, generation = m_generation] {
            WorkspaceScanResult result = ScanWorkspaceFolder(folder, library, m_stopRequested, hook);
            if (!result.stopped) {
                QMutexLocker lock(&m_lock);
                // Changes ignored or restored at once are not kept; the others stay listed.
                const bool keptListed =
                    type != WorkspacePolicy::IgnoreChanges && type != WorkspacePolicy::RestoreChanges;
                const QList<int> kept = keptListed ? result.changedIds : QList<int>();
                if (type != WorkspacePolicy::RestampChanges) {
                    for (int id : kept) {
                        if (!m_changedIds.contains(id))
                            m_unsavedFiles = true;
                    }
                }
                m_changedIds = kept;
                // A flag left by a copy that was released since tells about nothing.
                result.unsavedFiles = std::exchange(m_unsavedFiles, false) && !m_changedIds.isEmpty();
            }
            Q_EMIT scanCompleted(generation, result);
            m_scanDone = true;
        });
}

void CWorkspace::applyScan(quint64 generation, const WorkspaceScanResult& result)
{
    if (generation != m_generation)
        return;
    finishScanThread();
    if (result.stopped)
        return;
    // Whether an older stamp is of one of this library's copies takes its row.
    for (int id : result.legacyIds)
        workspaceState(id, false);
    // Checked again here, where the database and the repository may be used; failures stay silent.
    for (int id : result.changedIds)
        workspaceState(id, false);
    if (result.unsavedFiles) {
        m_notifier->notify(tr("Tarnwick Workspace"),
                           tr("There are unsaved files in the Tarnwick Workspace. You need to save these and "
                              "restore to Repository."));
    }
    Q_EMIT scanApplied();
}

QList<int> CWorkspace::ChangedIds() const
{
    QMutexLocker lock(&m_lock);
    return m_changedIds;
}

bool CWorkspace::rememberChanged(int idFile)
{
    QMutexLocker lock(&m_lock);
    if (m_changedIds.contains(idFile))
        return false;
    m_changedIds.append(idFile);
    return true;
}

void CWorkspace::forgetChanged(int idFile)
{
    QMutexLocker lock(&m_lock);
    m_changedIds.removeAll(idFile);
}

void CWorkspace::report(bool enabled, const QString& text)
{
    if (enabled)
        host().message(text, tr("沛澜智慧文档管理"), IStoreHost::NoIcon);
}

bool CWorkspace::GetWorkspaceFilePaths(int idFile, QString& name, QString& folder)
{
    if (!m_context || m_folder.isEmpty())
        return false;
    const CopyOwner owner = OwnerOf(idFile);
    if (owner.idFile <= 0 || owner.source.isEmpty())
        return false;
    name = firstCopyName(owner);
    folder = m_folder;
    return true;
}

CopyOwner CWorkspace::OwnerOf(int idFile)
{
    CopyOwner owner;
    if (!m_context)
        return owner;
    CTFiles row(m_context);
    if (!row.SelectByID(idFile) || !row.rowLoaded())
        return owner;
    owner.library = m_library;
    owner.idFile = idFile;
    owner.source = QFileInfo(row.Path).fileName();
    return owner;
}

QString CWorkspace::findCopy(const CopyOwner& owner, CopyChange* change)
{
    if (owner.idFile <= 0 || owner.source.isEmpty() || m_folder.isEmpty())
        return QString();
    const QString first = firstCopyName(owner);
    for (int k = 1; k <= kCopyNames; ++k) {
        const QString candidate = m_folder + copyName(first, k);
        CopyChange found = CompareCopyWithStamp(candidate, owner);
        // Copies checked out before stamps named their owner had the repository file's own name.
        if (found == CopyChange::Legacy && k == 1 && first == owner.source &&
            AdoptLegacyStamp(candidate, owner))
            found = CompareCopyWithStamp(candidate, owner);
        if (isCopy(found)) {
            if (change)
                *change = found;
            return candidate;
        }
    }
    return QString();
}

QString CWorkspace::freeCopyPath(const CopyOwner& owner)
{
    if (owner.idFile <= 0 || owner.source.isEmpty() || m_folder.isEmpty())
        return QString();
    const QString first = firstCopyName(owner);
    for (int k = 1; k <= kCopyNames; ++k) {
        const QString candidate = m_folder + copyName(first, k);
        if (nameTaken(candidate) || nameTaken(PropertyStampPath(candidate)))
            continue;
        if (nameTaken(FindStampPath(candidate))) {
            // The stamps of an earlier copy of this row would make the new one look changed.
            if (!StampBelongsTo(candidate, owner, k == 1 && first == owner.source))
                continue;
            RemoveWorkspaceStamps(candidate);
            if (nameTaken(FindStampPath(candidate)))
                continue;
        }
        return candidate;
    }
    return QString();
}

QString CWorkspace::CopyPath(int idFile)
{
    return findCopy(OwnerOf(idFile));
}

bool CWorkspace::IsInWorkspace(int idFile)
{
    return !CopyPath(idFile).isEmpty();
}

QSet<int> CWorkspace::NamedIds() const
{
    QSet<int> ids;
    if (m_folder.isEmpty())
        return ids;
    for (const QString& name : QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (const int id = WorkspaceFileId(name); id > 0)
            ids.insert(id);
    }
    return ids;
}

bool CWorkspace::WriteWorkspaceStamp(const QString& copyPath)
{
    const CopyOwner owner = OwnerOf(WorkspaceFileId(QFileInfo(copyPath).fileName()));
    if (owner.idFile <= 0 || findCopy(owner) != copyPath)
        return false;
    return ::WriteWorkspaceStamp(copyPath, owner, *m_context->properties);
}

int CWorkspace::GetWorkspaceState(int idFile)
{
    return workspaceState(idFile, true);
}

int CWorkspace::workspaceState(int idFile, bool reportFailures)
{
    CopyChange change = CopyChange::Missing;
    if (findCopy(OwnerOf(idFile), &change).isEmpty() || change == CopyChange::Unchanged) {
        forgetChanged(idFile);
        return 0;
    }
    const int type = m_context->workspaceType;
    if (type == WorkspacePolicy::IgnoreChanges)
        return 0;
    if (type == WorkspacePolicy::RestoreChanges) {
        if (restore(idFile, reportFailures))
            return 1;
        rememberChanged(idFile);
        return 2;
    }
    // The stamp stays as it is until the user restores or declines the changes.
    if (rememberChanged(idFile) && type != WorkspacePolicy::RestampChanges) {
        QMutexLocker lock(&m_lock);
        m_unsavedFiles = true;
    }
    return 2;
}

bool CWorkspace::CheckOutToWorkspace(int idFile, bool ask)
{
    if (!m_context)
        return false;
    CTFiles row(m_context);
    const CopyOwner owner = OwnerOf(idFile);
    if (owner.idFile <= 0 || m_folder.isEmpty() || !row.SelectByID(idFile) || !row.rowLoaded())
        return false;
    QString copy = findCopy(owner);
    if (!copy.isEmpty()) {
        if (m_opener)
            m_opener(copy);
        Q_EMIT fileRefreshed(idFile);
        return true;
    }
    // Another's file of the copy's name is never written over.
    copy = freeCopyPath(owner);
    if (copy.isEmpty()) {
        host().message(tr("工作区中已有同名的其他文件，无法检出：%1").arg(m_folder + firstCopyName(owner)),
                       tr("沛澜智慧文档管理"), IStoreHost::Error);
        return false;
    }
    if (!IsHeldDatabaseFile(row.Path))
        WriteRowProperties(row, row.Path, *m_context->properties);
    // The copy never replaces a file that appeared meanwhile.
    if (!QDir().mkpath(m_folder) || !CopyFileKeepingLocks(row.Path, copy)) {
        host().message(CopyFailureMessage(m_folder, QFileInfo(row.Path).size(), tr("复制文件失败")),
                       tr("沛澜智慧文档管理"), IStoreHost::Error);
        return false;
    }
    // Unstamped, it would be no copy of this library's: it goes again.
    if (!::WriteWorkspaceStamp(copy, owner, *m_context->properties)) {
        QFile::remove(copy);
        RemoveWorkspaceStamps(copy);
        host().message(tr("无法写入工作区文件：%1").arg(FindStampPath(copy)), tr("沛澜智慧文档管理"),
                       IStoreHost::Error);
        return false;
    }
    if (ask && host().ask(copy + tr(" 已添加到工作区，是否立即打开？"), tr("沛澜智慧文档管理"),
                          IStoreHost::YesNo, IStoreHost::Question) == IStoreHost::Yes) {
        if (m_opener)
            m_opener(copy);
    }
    Q_EMIT fileRefreshed(idFile);
    return true;
}

bool CWorkspace::RestoreToRepository(int idFile)
{
    return restore(idFile, true);
}

bool CWorkspace::restore(int idFile, bool reportFailures)
{
    CTFiles row(m_context);
    if (!m_context || !row.SelectByID(idFile) || !row.rowLoaded()) {
        report(reportFailures, tr("在存储库中找不到该文件"));
        return false;
    }
    QString name;
    QString folder;
    if (!GetWorkspaceFilePaths(idFile, name, folder)) {
        report(reportFailures, tr("无法解析文件路径"));
        return false;
    }
    if (IsHeldDatabaseFile(row.Path)) {
        report(reportFailures, tr("%1 是正在使用的文件库，不能被覆盖。").arg(row.Path));
        return false;
    }
    const CopyOwner owner = OwnerOf(idFile);
    const QString copy = findCopy(owner);
    if (copy.isEmpty() || !replaceWithCopy(copy, row.Path)) {
        report(reportFailures, copy.isEmpty()
                                   ? tr("复制文件失败")
                                   : CopyFailureMessage(QFileInfo(row.Path).absolutePath(),
                                                        QFileInfo(copy).size(), tr("复制文件失败")));
        return false;
    }
    const WorkspaceProperties current = ReadCopyProperties(copy, *m_context->properties);
    WorkspaceProperties stamped;
    ReadPropertyStamp(copy, stamped);
    if (!(current == stamped)) {
        row.Title = current.title;
        row.Author = current.author;
        row.Subject = current.subject;
        row.Tags = current.tags;
        // A PDF carries no category or comments: the row keeps its own.
        if (!HasPdfExtension(copy)) {
            row.Category = current.category;
            row.Comments = current.comments;
        }
    }
    // Size and times from the restored file, even where the clock's grain hides the new write; the
    // texts are those decided above.
    row.findData = WIN32_FIND_DATAW();
    row.RefreshFromDisk({});
    row.Update();
    forgetChanged(idFile);
    ::WriteWorkspaceStamp(copy, owner, *m_context->properties);
    Q_EMIT fileRefreshed(idFile);
    return true;
}

bool CWorkspace::RemoveFromWorkspace(int idFile)
{
    const CopyOwner owner = OwnerOf(idFile);
    if (owner.idFile <= 0 || m_folder.isEmpty())
        return false;
    CopyChange change = CopyChange::Missing;
    const QString copy = findCopy(owner, &change);
    if (copy.isEmpty()) {
        // Nothing of this library's is there; the folder's other files stay.
        forgetChanged(idFile);
        Q_EMIT fileRefreshed(idFile);
        return true;
    }
    if (IsHeldDatabaseFile(copy)) {
        host().message(tr("%1 是正在使用的文件库，不能从工作区中删除。").arg(copy), tr("沛澜智慧文档管理"),
                       IStoreHost::Error);
        return false;
    }
    // Another file took the copy's name since it was stamped: it is only no longer checked out.
    if (change != CopyChange::Replaced && !QFile::remove(copy)) {
        host().message(tr("无法从工作区中删除文件."), tr("沛澜智慧文档管理"), IStoreHost::NoIcon);
        return false;
    }
    RemoveWorkspaceStamps(copy);
    forgetChanged(idFile);
    // Only when empty.
    QDir().rmdir(m_folder);
    Q_EMIT fileRefreshed(idFile);
    return true;
}

bool CWorkspace::ConfirmWorkspaceRelease(int idFile)
{
    // Under every workspace type, changes that were neither restored nor declined are asked about.
    const int state = GetWorkspaceState(idFile);
    CopyChange change = CopyChange::Missing;
    findCopy(OwnerOf(idFile), &change);
    const bool changed = state == 2 || change == CopyChange::Changed || change == CopyChange::Replaced;
    if (changed) {
        CTFiles row(m_context);
        row.SelectByID(idFile);
        const QString text =
            tr("%1 was modified in the Workspace. Do you wish to update the Tarnwick PDF Repository?")
                .arg(row.Name);
        if (host().ask(text, tr("Update file"), IStoreHost::YesNo, IStoreHost::Question) == IStoreHost::Yes &&
            !RestoreToRepository(idFile))
            return false;
    }
    return RemoveFromWorkspace(idFile);
}
