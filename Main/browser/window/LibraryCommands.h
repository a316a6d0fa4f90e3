#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ILibraryWindow;
class CommandMap;
class QMenu;

// The library window's own commands (files, collections, panes, search and status) installed into
// its command table, and the collection and tag submenus of its row menu.
namespace LibraryCommands {

void Install(ILibraryWindow& view, CommandMap& commands);

// One listed file as the commands see it, read by id when the list has not loaded its row yet.
struct RowFile
{
    int row = -1;
    int id = 0;
    QString path;
    QString name;
    bool checkedOut = false;
    // The library records the file as missing from disk.
    bool missing = false;
};
QList<RowFile> FilesOfRows(ILibraryWindow& view, const QList<int>& rows);
// The rows of these files in the list as it stands now, in list order.
QList<int> RowsOfFiles(ILibraryWindow& view, const QList<int>& fileIds);

// The four submenus of the row menu for these file ids: each item carries its collection or tag id.
void FillSubmenus(ILibraryWindow& view, const QList<int>& fileIds, QMenu* addCollection,
                  QMenu* removeCollection, QMenu* addTag, QMenu* removeTag);

// What deleting the selected files asks, by the collection pane's item and the library's mode.
struct DeletePlan
{
    // True: only the links to collectionId go; false: the files leave the library.
    bool fromCollection = false;
    int collectionId = -1;
    // Repository mode: the repository copies go to the trash.
    bool trashFiles = false;
    QString caption;
    QString question;
};
DeletePlan PlanDelete(quint32 itemData, int repositoryFlag, const QStringList& names);
// The delete command over these files: asks as PlanDelete says, then unlinks them from the chosen
// collection or takes them out of the library. False when the user said no.
bool DeleteFileRows(ILibraryWindow& view, const QList<RowFile>& files);

// The program and arguments that print a file (lp, or LibreOffice for office documents, and for
// every printable type where lp is not installed); an empty program when the type cannot be
// printed.
struct PrintCommand
{
    QString program;
    QStringList arguments;
};
PrintCommand PrintCommandFor(const QString& path, const QString& profileFolder, bool lpInstalled = true);

// The status text of a library window.
QString StatusText(int total, int listed, int selected);

// Creates "新分类" (or the next free number) at the top level or below the chosen collection,
// shows it in the pane and opens its name for editing; the new id, or -1.
int NewCollection(ILibraryWindow& view, bool asChild);

} // namespace LibraryCommands
