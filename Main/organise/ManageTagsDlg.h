#pragma once

#include "ui/DialogSeams.h"

#include <QDialog>
#include <QString>
#include <QStringList>

struct LibraryContext;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The tag vocabulary of one library: New, Edit, Delete, Import, Export. Deletions are stored at
// once; renames and new tags at OK.
class CManageTagsDlg : public QDialog
{
    Q_OBJECT
public:
    // Item data of a name not stored yet: added by New, or read by Import.
    static constexpr int kNewItem = -1;
    static constexpr int kImportedItem = 0;

    CManageTagsDlg(LibraryContext& context, DialogSeams& seams, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    // The text of the last successful New: one name, or the whole text of several.
    QString LastNewText;

    void onNew();
    void onEdit();
    void onDelete();
    void onImport();
    void onExport();
    void accept() override;

    // Adds each name that is not blank and not listed yet (letter case aside) as a pending item.
    // True when a name was added.
    bool addPendingNames(const QStringList& names, int itemData, bool select);
    // The list's names in list order.
    QStringList names() const;

private:
    bool isListed(const QString& name, const QListWidgetItem* except = nullptr) const;
    void updateButtons();

    LibraryContext& m_context;
    DialogSeams& m_seams;
    QListWidget* m_list;
    QPushButton* m_edit;
    QPushButton* m_delete;
};

// Cuts a text at each CR LF pair; the piece after the last pair is included.
QStringList SplitAtLineBreaks(const QString& text);
