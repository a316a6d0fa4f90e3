#pragma once

#include "options/OptionsPages.h"

#include <QDialog>

class QStackedWidget;
class QTreeWidget;

// The options dialog "选项": the page tree on the left, the selected page beside it. OK stores
// every page in turn (a page that fails says so, and the next is stored all the same); Cancel
// stores nothing. Every open reads the profile anew.
class COptionsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit COptionsDlg(const OptionsHooks& hooks = {}, QWidget* parent = nullptr);

    // The six pages, in the order of the tree.
    const QList<OptionsPage*>& pages() const { return m_pages; }
    template <class Page> Page* page() const
    {
        for (OptionsPage* p : m_pages)
            if (auto* wanted = qobject_cast<Page*>(p))
                return wanted;
        return nullptr;
    }
    QTreeWidget* tree() const { return m_tree; }
    void selectPage(int index);

    // Stores the pages; true when every one was stored.
    bool SaveAll();

public Q_SLOTS:
    void accept() override;

private:
    QTreeWidget* m_tree = nullptr;
    QStackedWidget* m_stack = nullptr;
    QList<OptionsPage*> m_pages;
    IUserInteraction* m_user = nullptr;
};
