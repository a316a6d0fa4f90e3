/*
 * Confines the Files rows of an unpacked library to its folder. Each stored path is joined under
 * the folder and normalised. Rows that stay inside get the normalised path written back, and rows
 * that leave are deleted through CTFiles. Every row is read before any write, all in one
 * transaction, so any early return rolls everything back.
 */
#include "store/tables/ArchivedLibraryPaths.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlTransaction.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TFiles.h"

#include <QDir>
#include <QList>
#include <QPair>

QString ConfinedArchivedPath(const QString& folder, const QString& stored)
{
    const QString root = QDir::cleanPath(folder);
    // Empty paths, absolute paths and paths containing a NUL character are refused before any
    // joining.
    if (stored.isEmpty() || stored.startsWith(QLatin1Char('/')) || stored.contains(QChar(0)))
        return QString();
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + stored);
    // The trailing slash keeps a sibling folder from passing. With folder /data/lib, stored
    // a/../b.pdf gives /data/lib/b.pdf, but ../lib2/b.pdf gives /data/lib2/b.pdf, which lacks the
    // /data/lib/ prefix. The size test refuses the folder itself.
    const QString below = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(below) && path.size() > below.size() ? path : QString();
}

bool ConfineArchivedLibraryPaths(CLibraryDatabase& database, const QString& folder, QStringList& refused)
{
    refused.clear();
    try {
        SqlTransaction transaction(database.db());
        if (!transaction.active())
            return false;
        QList<QPair<int, QString>> moved;
        QList<QPair<int, QString>> outside;
        {
            CppSQLite3Query rows = LibraryConnection(database).Query(
                QStringLiteral("select idFile, Path from Files order by idFile"));
            for (; !rows.Eof(); rows.NextRow()) {
                const QString stored = rows.ColumnText(1);
                const QString path = ConfinedArchivedPath(folder, stored);
                // Rows whose cleaned path equals the stored one need no update.
                if (path.isEmpty())
                    outside << qMakePair(rows.ColumnInt(0), stored);
                else if (path != stored)
                    moved << qMakePair(rows.ColumnInt(0), path);
            }
        }
        LibraryContext context;
        context.database = &database;
        for (const auto& [id, stored] : std::as_const(outside)) {
            // A failed delete returns at once, and the transaction's destructor rolls back.
            if (!CTFiles(&context).DeleteByID(id))
                return false;
            refused << stored;
        }
        for (const auto& [id, path] : std::as_const(moved)) {
            // Any nonzero result from an update aborts the whole confinement.
            if (LibraryConnection(database)
                    .Cached(QStringLiteral("update Files set Path = ? where idFile = ?"))
                    .bind(1, path)
                    .bind(2, id)
                    .Execute() != 0)
                return false;
        }
        if (!transaction.commit())
            return false;
    } catch (const CppSQLite3Exception&) {
        // refused is emptied because the rolled-back deletions did not happen.
        refused.clear();
        return false;
    }
    return true;
}
