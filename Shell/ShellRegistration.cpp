/*
 * Builds the texts of the KDE service menu, the two Nemo actions and the two Nautilus scripts that
 * run this program, and writes or removes them under the XDG data folder. Register writes each
 * file through QSaveFile after creating its folder, and goes on after a failure so that every file
 * is attempted. Unregister removes whichever of Files() is present. The Exec lines quote the
 * program path for desktop-entry parsing and the scripts quote it for sh. The convert action lists
 * the same extensions that ShellMenu checks.
 */
#include "Shell/ShellRegistration.h"

#include "Shell/ShellMenu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ShellRegistration {
namespace {

const QString kKdeFile = QStringLiteral("/kio/servicemenus/pellam-document-shell.desktop");
const QString kNemoAdd = QStringLiteral("/nemo/actions/pellam-document-add.nemo_action");
const QString kNemoConvert = QStringLiteral("/nemo/actions/pellam-document-convert.nemo_action");

QString nautilusFolder()
{
    // The folder is named after kPopupText, and Nautilus shows the two scripts under a submenu of
    // that name.
    return DataHome() + QStringLiteral("/nautilus/scripts/") + ShellMenu::kPopupText;
}

// An argument of an Exec line (desktop entry and Nemo action): double quotes around it, with
// ", `, $ and \ escaped inside, and the escape level of a desktop entry's string on top; a "%"
// stands for itself only as "%%".
QString execArgument(const QString& text)
{
    // Example: a"b becomes "a\"b" after the loop, and "a\\"b" after the backslash doubling below.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The doubling runs after the loop, so it also covers the backslashes the loop added; this
    // gives the two escape levels.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // Run last, so the "%" of a path cannot be read as a field code such as %F.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

// A word for sh: single quotes, each single quote inside closed, escaped and reopened.
QString shellWord(const QString& text)
{
    QString word = text;
    // Example: it's becomes 'it'\''s', which sh reads back as it's.
    word.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + word + QLatin1Char('\'');
}

bool writeFile(const QString& path, const QString& text, bool executable)
{
    // mkpath also returns true when the folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // A failed write is caught by commit, which returns false and leaves any earlier file
    // untouched.
    out.write(text.toUtf8());
    if (!out.commit())
        return false;
    // Mode 0755: the owner may write, and everyone may read and run the file.
    if (executable) {
        return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                               QFile::ExeOther);
    }
    return true;
}

QString convertExtensions()
{
    QStringList names;
    for (const QString& extension : ShellMenu::ConvertibleExtensions())
        names << extension.mid(1);
    return names.join(QLatin1Char(';')) + QLatin1Char(';');
}

} // namespace

QString DataHome()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base;
}

QStringList Files()
{
    const QString home = DataHome();
    // Register picks these files by index 0 to 4, so the order here must match it.
    return {home + kKdeFile, home + kNemoAdd, home + kNemoConvert,
            nautilusFolder() + QLatin1Char('/') + ShellMenu::kAddText,
            nautilusFolder() + QLatin1Char('/') + ShellMenu::kConvertText};
}

QString KdeServiceMenu(const QString& programPath)
{
    const QString program = execArgument(programPath);
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Service\n"
                          "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
                          "Name=%1\n"
                          "MimeType=application/octet-stream;inode/directory;\n"
                          "Actions=add;convert;\n"
                          "X-KDE-Submenu=%1\n"
                          "\n"
                          "[Desktop Action add]\n"
                          "Name=%2\n"
                          "Exec=%3 add -- %F\n"
                          "\n"
                          "[Desktop Action convert]\n"
                          "Name=%4\n"
                          "Exec=%3 convert -- %F\n")
        .arg(ShellMenu::kPopupText, ShellMenu::kAddText, program, ShellMenu::kConvertText);
}

QString NemoAction(const QString& programPath, bool convert)
{
    // The add action is offered on every file and folder through "any;dir;". The convert action is
    // offered only on the convertible extensions, listed without dots.
    return QStringLiteral("[Nemo Action]\n"
                          "Active=true\n"
                          "Name=%1\n"
                          "Comment=%2\n"
                          "Exec=%3 %4 -- %F\n"
                          "Selection=notnone\n"
                          "Extensions=%5\n"
                          "Quote=double\n")
        .arg(convert ? ShellMenu::kConvertText : ShellMenu::kAddText,
             convert ? ShellMenu::kConvertText : ShellMenu::kAddHelpText, execArgument(programPath),
             convert ? QStringLiteral("convert") : QStringLiteral("add"),
             convert ? convertExtensions() : QStringLiteral("any;dir;"));
}

// The program path is single-quoted for sh. "$@" hands on each selected item as one argument even
// when it holds spaces, and exec replaces the shell with the program.
QString NautilusScript(const QString& programPath, bool convert)
{
    // Nautilus runs the script in the folder shown, with the selected items as its arguments.
    return QStringLiteral("#!/bin/sh\nexec %1 %2 -- \"$@\"\n")
        .arg(shellWord(programPath), convert ? QStringLiteral("convert") : QStringLiteral("add"));
}

bool Register(const QString& programPath)
{
    const QStringList files = Files();
    // Each later line puts "&& ok" after writeFile, so a failure does not short-circuit the writes
    // that follow; every file is still attempted.
    bool ok = writeFile(files.at(0), KdeServiceMenu(programPath), true);
    ok = writeFile(files.at(1), NemoAction(programPath, false), false) && ok;
    ok = writeFile(files.at(2), NemoAction(programPath, true), false) && ok;
    ok = writeFile(files.at(3), NautilusScript(programPath, false), true) && ok;
    ok = writeFile(files.at(4), NautilusScript(programPath, true), true) && ok;
    return ok;
}

bool Unregister()
{
    bool ok = true;
    for (const QString& file : Files()) {
        // exists() follows links, so a dangling link reports false; the isSymLink test still gets
        // it removed.
        if (QFileInfo(file).exists() || QFileInfo(file).isSymLink())
            ok = QFile::remove(file) && ok;
    }
    // The script folder goes when nothing else is left in it.
    QDir().rmdir(nautilusFolder());
    return ok;
}

} // namespace ShellRegistration
