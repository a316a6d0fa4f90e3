#pragma once

#include <QString>

#include <functional>

class IStoreHost;
class IUserInteraction;
class QWidget;

// What lies at a library path, the start library's path and how the library commands ask for
// files and folders.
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

// The start library "开始.db" in the host's data folder.
QString StartLibraryPath(IStoreHost& host);

// How the commands ask for files and folders; tests replace it.
enum class Choice
{
    SaveLibrary,
    OpenLibrary,
    OpenArchive,
    Folder
};
using Chooser = std::function<QString(Choice choice, const QString& title, const QString& folder)>;
// Asks chooser when it is set (tests), else user's file dialogs, owned by the given window.
QString choose(const Chooser& chooser, IUserInteraction& user, Choice choice, const QString& title,
               const QString& folder, QWidget* owner);

} // namespace LibraryOpening
