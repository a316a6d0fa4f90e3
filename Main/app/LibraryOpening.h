#pragma once

#include <QString>

#include <functional>

enum class LibraryTrouble;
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

// The user's words for why the library at path does not open, or opens read-only, naming it.
QString TroubleText(LibraryTrouble trouble, const QString& path);
// A library left open last time that cannot be reopened is dropped from the list of libraries to
// reopen only when it is gone or is no library; a damaged one or one in a read-only folder may
// open again once the user mended it.
bool DropsFromReopenList(LibraryTrouble trouble);

// Puts an empty file (a new library) at path, replacing what is there only once the empty file is
// ready; the journals an old database left beside it go, so that SQLite does not take them into
// the new one. The caller has asked WriteTargetRefusal first. False, with path as it was, on
// failure.
bool CreateEmptyLibraryFile(const QString& path);

// WriteTargetRefusal (store/tables/RowFileRefusal.h) with the rows of the library at libraryPath,
// read through a connection of its own; without a library (or when it cannot be read), only the
// files no write may replace.
QString TargetRefusalInLibrary(const QString& libraryPath, const QString& target);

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
