/*
 * Implements SamePath as an exact, case-sensitive comparison of the two path strings.
 */
#include "store/files/PathCompare.h"

bool SamePath(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseSensitive) == 0;
}
