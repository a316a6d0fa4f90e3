#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

// What stands in for the shell's verbs: "open" and "edit" go to the desktop's default program
// (xdg-open), "explore" shows the file selected in the file manager.

// Opens a file or folder with its default program; false when the desktop refused.
bool OpenPath(const QString& path);
// Opens an address (a web page) in the default browser.
bool OpenAddress(const QUrl& url);
// Shows the file selected in its folder (org.freedesktop.FileManager1.ShowItems); opens the
// folder itself when no file manager offers that.
bool ShowInFolder(const QString& path);

// Moves every file to the desktop's trash. True only when every one of them went there; a file
// that cannot go to the trash is kept as it was, never deleted outright.
bool DeleteToRecycleBin(const QStringList& paths);

// Opens a new mail with the files attached (xdg-email, an argument per file, paths whole).
// 1 when the mail program was reached (the mail was handed over, or the user closed it),
// 0 when nothing was handed over: no files, no owner window, no mail program, a failure.
int SendFilesByMail(QWidget* owner, const QString& subject, const QStringList& paths);
