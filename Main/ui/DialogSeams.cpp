#include "ui/DialogSeams.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

DialogSeams StandardDialogSeams(IStoreHost& host)
{
    DialogSeams seams;
    seams.ask = [&host](const QString& text, const QString& caption, IStoreHost::Buttons buttons,
                        IStoreHost::Icon icon) { return host.ask(text, caption, buttons, icon); };
    seams.message = [&host](const QString& text, const QString& caption, IStoreHost::Icon icon) {
        host.message(text, caption, icon);
    };
    seams.openFileName = [](QWidget* parent, const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    };
    seams.saveFileName = [](QWidget* parent, const QString& caption, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, caption, QString(), filter);
    };
    seams.folderName = [](QWidget* parent, const QString& caption, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, caption, start);
    };
    seams.option = [&host](const QString& key, const QVariant& fallback) {
        return host.option(key, fallback);
    };
    seams.run = [](QDialog& dialog) { return dialog.exec(); };
    seams.fileChanged = [](int) {};
    // Linux has no program chooser of its own; the desktop opens the file with its handler.
    seams.openWith = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    return seams;
}
