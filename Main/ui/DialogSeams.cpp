#include "ui/DialogSeams.h"

#include <QDesktopServices>
#include <QUrl>

DialogSeams StandardDialogSeams(IStoreHost& host)
{
    DialogSeams seams;
    seams.user = &host;
    seams.option = [&host](const QString& key, const QVariant& fallback) {
        return host.option(key, fallback);
    };
    seams.fileChanged = [](int) {};
    // Linux has no program chooser of its own; the desktop opens the file with its handler.
    seams.openWith = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    return seams;
}
