#pragma once

#include "frame/IconComboBox.h"

#include <QList>
#include <QPair>

#include <functional>

struct LibraryContext;

// The collection picker of the export, import and search dialogs: the library root and the
// file-type groups, the collection tree, the special and smart collections, each with the item
// data the collection tree of the library view uses.
class CCollectionsComboBox : public CIconComboBox
{
    Q_OBJECT

public:
    enum Part
    {
        RootAndGroups = 1,
        CollectionTree = 2,
        SpecialAndSmart = 4,
        Prompt = 8,
        SpecialAndSmartToo = 16
    };
    using Entry = QPair<int, QString>; // id and name

    explicit CCollectionsComboBox(QWidget* parent = nullptr);

    void setLibraryContext(LibraryContext* context) { m_context = context; }
    // 1: filling does nothing; any other non-zero value stops the root part after "默认库".
    void setFilled(int filled) { m_filled = filled; }
    int filled() const { return m_filled; }

    // Where the collections come from; by default the library's Collections and SmartCollections
    // tables (children of a parent by name; smart collections in table order).
    void setChildCollections(std::function<QList<Entry>(int parent)> source)
    {
        m_children = std::move(source);
    }
    void setSmartCollections(std::function<QList<Entry>()> source) { m_smart = std::move(source); }

    void FillCollectionsCombo(int selectData, int parts);

private:
    LibraryContext* m_context = nullptr;
    int m_filled = 0;
    std::function<QList<Entry>(int)> m_children;
    std::function<QList<Entry>()> m_smart;
};
