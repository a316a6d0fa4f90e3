#pragma once

#include "browser/panes/CollectionTree.h"

#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>

class CLibraryDatabase;
class QMimeData;
class QTreeWidget;
class QTreeWidgetItem;
struct LibraryContext;

// Creates the collection "base", "base 2", "base 3" ... (the first free name) under parent and
// returns its id; -1 when adding failed for another reason than a taken name.
int CreateUniqueCollection(CLibraryDatabase* database, const QString& base, int parent);

// The navigation pane of a library window: the filter tree ("所有" and the file-type groups), the
// collection tree and the tree of special lists and smart collections. One item of the three is
// chosen at a time; its item data is what the file list shows.
class CCollectionPanel : public QWidget
{
    Q_OBJECT
public:
    CCollectionPanel(LibraryContext* context, QWidget* parent = nullptr);

    // Fills the three trees from the library, keeping the chosen item when it is still there.
    void Reload();
    quint32 SelectedItemData() const { return m_selected; }
    // Chooses the item with this data in whichever tree holds it; false when none does. With
    // refresh the window shows the item's files.
    bool SelectItemData(quint32 itemData, bool refresh = false);
    // Makes item (of any of the three trees) the one chosen item.
    void SelectItem(QTreeWidgetItem* item, bool refresh);
    // A left click on a tree's item: Ctrl on the chosen item goes back to all files.
    void OnFilterClick(QTreeWidgetItem* item, bool ctrl) { clicked(item, ctrl); }
    void OnCollectionClick(QTreeWidgetItem* item, bool ctrl) { clicked(item, ctrl); }
    void OnSmartClick(QTreeWidgetItem* item, bool ctrl) { clicked(item, ctrl); }

    // Each group as tall as its tree's shown rows (an expanded item with all the rows under it).
    void UpdateGroupHeights();
    static int VisibleRows(const QTreeWidget* tree);

    CCollectionTree* FilterTree() const { return m_filter; }
    CCollectionTree* CollectionTree() const { return m_collections; }
    CCollectionTree* SmartTree() const { return m_smart; }

    // The new collection goes into the tree, is chosen and its name is opened for editing.
    void AddCollectionToTree(int collectionId);

    // Adds files to the library (the window's intake); returns the number added.
    void SetImporter(std::function<int(const QStringList&)> importer) { m_import = std::move(importer); }
    int ImportFiles(const QStringList& paths) const { return m_import ? m_import(paths) : 0; }
    // Runs the drag of a tree item's files (a real drag unless a test sets one of its own); neither
    // the trees nor the file list take files meanwhile.
    using DragRunner = std::function<void(QTreeWidget* source, QMimeData* data)>;
    void SetDragRunner(DragRunner runner) { m_runDrag = std::move(runner); }
    void RunDragOut(CCollectionTree& source, QMimeData* data);
    bool DraggingOut() const { return m_draggingOut; }

Q_SIGNALS:
    // The chosen item changed: the window shows its files.
    void chosen(quint32 itemData);
    // Files were linked or added, or a name changed.
    void changed();
    // A tree's command for the window (export, new sub-collection, the smart-collection dialogs).
    void commandRequested(int id);
    // A drag of an item's files out of the tree began (true) or ended: the file list takes no
    // files meanwhile.
    void draggingOut(bool active);

private:
    void clicked(QTreeWidgetItem* item, bool ctrl);
    void setDraggingOut(bool active);
    void loadCollectionLevel(int parent, QTreeWidgetItem* under, QSet<int>& seen, int depth);
    QTreeWidgetItem* findItem(quint32 itemData) const;

    LibraryContext* m_context;
    CCollectionTree* m_filter;
    CCollectionTree* m_collections;
    CCollectionTree* m_smart;
    quint32 m_selected;
    bool m_draggingOut = false;
    std::function<int(const QStringList&)> m_import;
    DragRunner m_runDrag;
};
