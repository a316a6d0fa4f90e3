#include "app/ShellUtilities.h"

#include "store/files/Path.h"

int IsPdfPath(const QString& path)
{
    // A name that only begins with a dot (".pdf") has no extension.
    return CPath(path).GetExtension().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 ? 1 : 0;
}
