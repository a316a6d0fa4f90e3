/*
 * Entry point of the menu program. It either writes or removes the file managers' entries,
 * pointing them at its own absolute path, or runs one menu command over the remaining arguments
 * through the session bus. Any failure message goes to stderr and a warning box. Exit codes are 0
 * for success, 1 for failure and 2 for bad usage.
 */
#include "Shell/ShellMenu.h"
#include "Shell/ShellRegistration.h"
#include "Shell/TarnwickDispatch.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>

// PellamDocumentShell add|convert [--] PATH...   the menu's two commands
// PellamDocumentShell --register | --unregister  the file managers' menu entries
namespace {

void tell(const QString& text, bool quiet)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    // Setting PELLAM_SHELL_NO_WINDOW keeps the message on stderr only, with no dialog.
    if (quiet || qEnvironmentVariableIsSet("PELLAM_SHELL_NO_WINDOW"))
        return;
    QMessageBox::warning(nullptr, ShellMenu::kPopupText, text);
}

int usage()
{
    std::fprintf(stderr, "usage: PellamDocumentShell add|convert [--] PATH...\n"
                         "       PellamDocumentShell --register|--unregister\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // A QApplication rather than a core application, because tell may open a QMessageBox.
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return usage();
    const QString command = arguments.takeFirst();
    // Absolute, so the registered Exec lines and scripts work from whatever folder a file manager
    // runs them in.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();

    if (command == QLatin1String("--register"))
        return ShellRegistration::Register(program) ? 0 : 1;
    if (command == QLatin1String("--unregister"))
        return ShellRegistration::Unregister() ? 0 : 1;

    ShellMenu::Verb verb;
    if (command == QLatin1String("add"))
        verb = ShellMenu::AddVerb;
    else if (command == QLatin1String("convert"))
        verb = ShellMenu::ConvertVerb;
    else
        return usage();
    // Only one leading "--" is removed. Anything after it, including a later "--" or a name that
    // looks like an option, is passed on as a path.
    if (!arguments.isEmpty() && arguments.constFirst() == QLatin1String("--"))
        arguments.removeFirst();

    CTarnwickDispatch dispatch(QDBusConnection::sessionBus());
    const ShellMenu::Outcome outcome = ShellMenu::InvokeCommand(verb, arguments, dispatch);
    if (!outcome.ok) {
        tell(outcome.message, false);
        return 1;
    }
    return 0;
}
