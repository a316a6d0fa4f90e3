#pragma once

#include "store/query/NameOrder.h"

#include <QListWidgetItem>
#include <QTreeWidget>

// List and tree items that a sorting view puts in the order of names, as the library lists them,
// instead of in the order of their UTF-16 units.
class NameListItem : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override
    {
        return NameOrder::less(text(), other.text());
    }
};

class NameTreeItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return NameOrder::less(text(qMax(0, column)), other.text(qMax(0, column)));
    }
};
