/*
 * Decides whether a command id writes to the library by a linear search of a fixed list of ids;
 * any id not in the list, unknown ones included, counts as not writing.
 */
#include "browser/window/LibraryWrites.h"

#include "command/CommandIds.h"

#include <algorithm>
#include <iterator>

bool CommandWritesLibrary(int id)
{
    static constexpr int kWrites[] = {
        Cmd::AddFiles,
        Cmd::AddFolder,
        Cmd::NewCollection,
        Cmd::NewSmartCollection,
        Cmd::ManageTags,
        Cmd::WatchedFolders,
        Cmd::ImportZip,
        Cmd::ImportFolder,
        Cmd::NewSubCollection,
        Cmd::LibrarySettings,
        Cmd::FileProperties,
        Cmd::DeleteCollection,
        Cmd::RenameCollection,
        Cmd::EditSmartCollection,
        Cmd::RenameSmartCollection,
        Cmd::DeleteFiles,
        Cmd::ConvertToPdf,
        Cmd::RenameFile,
        Cmd::AddToCollection,
        Cmd::RemoveFromCollection,
        Cmd::AddToTag,
        Cmd::RemoveFromTag,
        Cmd::AddToWorkspace,
        Cmd::RemoveFromWorkspace,
        Cmd::CloseSelectedFile,
        Cmd::EditPaste,
    };
    // std::find compares the entries in order, so marking another command as writing only means
    // adding its id to the array.
    return std::find(std::begin(kWrites), std::end(kWrites), id) != std::end(kWrites);
}
