/*
 * Puts a search request back to its defaults: mask "*.*", no option bits, every time bound at the
 * current second, text kept.
 */
#include "store/files/FindFileOptions.h"

#include <QDateTime>

void FindFileOptions::Reset()
{
    folder.clear();
    mask = QStringLiteral("*.*");
    subfolders = 0;
    options = 0;
    minSize = 0;
    maxSize = 0;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    createdMin = createdMax = now;
    modifiedMin = modifiedMax = now;
    accessedMin = accessedMax = now;
    attributeMask = 0;
    excludedPrefixes.clear();
}
