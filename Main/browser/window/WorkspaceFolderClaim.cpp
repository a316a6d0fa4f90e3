/*
 * Keeps a process-wide, mutex-guarded map from each resolved workspace folder to the library path
 * that holds it, so one folder has at most one owning library at a time. A WorkspaceFolderClaim
 * holds at most one entry and removes it on release or destruction. ClaimWorkspaceFolder tries the
 * stored folder first; when another library owns it, it claims a freshly named folder under the
 * application data folder and saves that as the library's setting.
 */
#include "browser/window/WorkspaceFolderClaim.h"

#include "store/files/DataFolder.h"
#include "store/files/RepositoryFolder.h"
#include "store/host/StoreError.h"
#include "store/schema/SetInfo.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

// Resolved folder → the library that has it.
struct Claims
{
    QMutex lock;
    QHash<QString, QString> owners;
};

Claims& AllClaims()
{
    // A function-local static, so the map is built on first use.
    static Claims claims;
    return claims;
}

} // namespace

WorkspaceFolderClaim::~WorkspaceFolderClaim()
{
    release();
}

bool WorkspaceFolderClaim::claim(const QString& folder, const QString& libraryPath)
{
    // Any earlier claim held by this object goes first, even when the new claim then fails.
    release();
    const QString resolved = ResolvedFolder(folder);
    // An empty resolved folder counts as success while holding nothing.
    if (resolved.isEmpty())
        return true;
    // The same library under another spelling is still the same library.
    const QString canonical = QFileInfo(libraryPath).canonicalFilePath();
    const QString library = canonical.isEmpty() ? libraryPath : canonical;
    Claims& claims = AllClaims();
    QMutexLocker locker(&claims.lock);
    const auto owner = claims.owners.constFind(resolved);
    // A claim by the same library succeeds and overwrites its own entry.
    if (owner != claims.owners.cend() && owner.value() != library)
        return false;
    claims.owners.insert(resolved, library);
    m_folder = resolved;
    return true;
}

void WorkspaceFolderClaim::release()
{
    if (m_folder.isEmpty())
        return;
    Claims& claims = AllClaims();
    QMutexLocker locker(&claims.lock);
    claims.owners.remove(m_folder);
    m_folder.clear();
}

QString ClaimWorkspaceFolder(const QString& stored, const QString& libraryPath, CLibraryDatabase& database,
                             IStoreHost& host, WorkspaceFolderClaim& claim)
{
    if (claim.claim(stored, libraryPath))
        return stored;
    const QString root = GetAppDataFolder(host, QStringLiteral("Workspace/"));
    if (root.isEmpty())
        return QString(); // no workspace at all rather than the other library's
    QString fresh;
    // Names are tried until one is claimed; a claim fails only when another library already owns
    // that folder.
    do {
        fresh = root + MakeGuidName() + QLatin1Char('/');
    } while (!claim.claim(fresh, libraryPath));
    try {
        SetLibrarySetting(database, QString::fromLatin1(kSettingWorkspace), fresh);
    } catch (const StoreError&) {
        // This session still keeps apart; the next open decides again.
    }
    return fresh;
}
