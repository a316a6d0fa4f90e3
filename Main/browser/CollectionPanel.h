#pragma once

#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>

class CLibraryDatabase;
class QLabel;
class QMimeData;
class QTreeWidget;
class QTreeWidgetItem;
struct LibraryContext;

// Creates the collection "base", "base 2", "base 3" ... (the first free name) under parent and
// returns its id; -1 when adding failed for another reason than a taken name.
int CreateUniqueCollection(CLibraryDatabase* database, const QString& base, int parent);

// What a drop of paths on the collection tree does.
struct TreeDropPlan
{
    // False: the item under the cursor takes no files (a smart collection, a special list).
    bool accepted = false;
    // The collection to link to, or -1.
    int collectionId = -1;
    // Files new to the library, to be added (then linked).
    QStringList toImport;
    // Ids of files the library already holds: only linked, never added again.
    QList<int> toLink;
};
// Folders are ignored; links are resolved; itemData 0 is empty tree space.
TreeDropPlan PlanTreeDrop(LibraryContext* context, const QStringList& paths, quint32 itemData);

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
    // Chooses the item with this data in whichever tree holds it; false when none does.
    bool SelectItemData(quint32 itemData);

    // Each group as tall as its tree's shown rows (an expanded item with all the rows under it).
    void UpdateGroupHeights();
    static int VisibleRows(const QTreeWidget* tree);

    QTreeWidget* FilterTree() const { return m_filter; }
    QTreeWidget* CollectionTree() const { return m_collections; }
    QTreeWidget* SmartTree() const { return m_smart; }

    // The new collection goes into the tree, is chosen and its name is opened for editing.
    void AddCollectionToTree(int collectionId);
    // Deletes the chosen collection (with everything below it) or smart collection after the question.
    bool DeleteChosen();
    // The same for any item of the trees: every item asks, only collections and smart
    // collections are deleted.
    bool DeleteItem(QTreeWidgetItem* item);
    // Starts the in-place rename of the chosen collection or smart collection.
    void RenameChosen();
    // The in-place rename's end: empty and taken names are refused (the old name comes back).
    bool RenameItem(QTreeWidgetItem* item, const QString& name);
    bool RenameItemData(quint32 itemData, const QString& name);
    // Adds files to the library (the window's intake); returns the number added.
    void SetImporter(std::function<int(const QStringList&)> importer) { m_import = std::move(importer); }
    // Files dropped on an item (or on empty space with itemData 0): returns the number added.
    int DropPaths(const QStringList& paths, quint32 itemData);
    // Whether a drag over this point of a tree's viewport may drop files there.
    bool TakesDropAt(QTreeWidget* tree, const QPoint& at) const;

    // The files of a tree item as a drag out of the program offers them; null when it has none.
    QMimeData* DragDataFor(quint32 itemData) const;
    // Runs the drag of the item's files (a real drag unless a test sets one of its own).
    void DragOut(QTreeWidget* tree, quint32 itemData);
    using DragRunner = std::function<void(QTreeWidget* source, QMimeData* data)>;
    void SetDragRunner(DragRunner runner) { m_runDrag = std::move(runner); }
    bool DraggingOut() const { return m_draggingOut; }

Q_SIGNALS:
    // The chosen item changed: the window shows its files.
    void chosen(quint32 itemData);
    // Files were linked or added.
    void changed();
    // A tree menu's command for the window (export, new sub-collection).
    void commandRequested(int id);
    // A drag of an item's files out of the tree began (true) or ended: the file list takes no
    // files meanwhile.
    void draggingOut(bool active);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(QTreeWidget* tree, QTreeWidgetItem* item, bool notify);
    void loadCollectionLevel(int parent, QTreeWidgetItem* under, QSet<int>& seen, int depth);
    void showMenu(QTreeWidget* tree, const QPoint& at);
    QTreeWidgetItem* findItem(quint32 itemData) const;

    LibraryContext* m_context;
    QTreeWidget* m_filter;
    QTreeWidget* m_collections;
    QTreeWidget* m_smart;
    quint32 m_selected;
    bool m_filling = false;
    bool m_draggingOut = false;
    std::function<int(const QStringList&)> m_import;
    DragRunner m_runDrag;
    QTreeWidget* m_pressTree = nullptr;
    QPoint m_pressAt;
};
