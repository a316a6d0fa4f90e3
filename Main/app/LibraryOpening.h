#pragma once

#include <QString>

#include <functional>

class QObject;

// Opening libraries into child windows, the start library and library files for the user.
namespace LibraryOpening {

enum class FileKind
{
    Library,
    Empty,
    Missing,
    NotLibrary
};
// What lies at the path: a library database, an empty file (a new library), nothing, or a file
// that is not a library (which must not get the library's tables written into it).
FileKind CheckLibraryFile(const QString& path);

// The start library "开始.db" in the data folder.
QString StartLibraryPath();

// How the commands ask for files and folders; tests replace it.
enum class Choice
{
    SaveLibrary,
    OpenLibrary,
    OpenArchive,
    Folder
};
using Chooser = std::function<QString(Choice choice, const QString& title, const QString& folder)>;
void setChooser(Chooser chooser);
QString choose(Choice choice, const QString& title, const QString& folder);

} // namespace LibraryOpening

// Opens the library in a new child window unless it is open already or the table is full. Paths
// are checked first: a missing file or one that is not a library opens nothing (with a message
// when quiet is false). True when a window for it exists afterwards.
bool OpenLibrary(const QString& path, bool quiet = false);
// Opens the start library (created when missing) and records it as the default library.
void OpenStartLibrary();
// Opens a library's file for the user: a PDF in the program's PDF window (returned, with the
// library path kept on it), any other file in its own program (null is returned).
QObject* OpenFileWithViewer(const QString& path, const QString& libraryPath);
