#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class CTarnwickDispatch;

// The menu of the file manager: its two commands over the selected paths and their hand-over to
// the main program. A program run by the file managers' actions takes the place of the Explorer
// extension CTarnwickShellExt, so it has a name of its own.
namespace ShellMenu {

enum Verb
{
    AddVerb = 0,
    ConvertVerb = 1
};

inline const QString kPopupText = QStringLiteral("沛澜智慧文档管理");
inline const QString kAddText = QStringLiteral("添加至沛澜智慧文档管理");
inline const QString kConvertText = QStringLiteral("转为PDF添加至沛澜智慧文档管理");
inline const QString kAddHelpText = QStringLiteral("Add files to Tarnwick library");

// The extensions (with their dot, letter case significant) that can be converted to PDF.
const QStringList& ConvertibleExtensions();
// True when the path's extension is one of them exactly; a folder, a PDF or a name without an
// extension is not convertible.
bool IsConvertibleFile(const QString& path);
// Whether the convert command is offered for the selection: every path convertible (an empty
// selection greys nothing). The add command always is.
bool ConvertEnabled(const QStringList& paths);

// How a command ended; the text tells the user what went wrong (empty on success).
struct Outcome
{
    bool ok = false;
    int added = 0;
    QString message;
};

// Runs a command: Show, then one AddFile per path in order (add) or one ConvertToPDF with the
// paths joined by "####" (convert). A failing call skips the rest. Paths are made absolute;
// a path holding "####" is refused before anything is called, as the joined text would split it.
Outcome InvokeCommand(Verb verb, const QStringList& paths, CTarnwickDispatch& dispatch);

} // namespace ShellMenu
