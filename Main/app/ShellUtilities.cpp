#include "app/ShellUtilities.h"

#include <QFileInfo>

int IsPdfPath(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    return name.mid(dot + 1).compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 ? 1 : 0;
}
