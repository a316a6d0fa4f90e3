#pragma once

#include "ui/DialogSeams.h"
#include "ui/TransferSeams.h"

#include <QDialog>

#include <memory>

class CIDData;
struct LibraryContext;
class QListWidget;

// A two-list picker of tags; the selection gives the preselected ids and, at OK, receives the
// chosen tags. Never writes the database itself.
class CTagsSelectionDlg : public QDialog
{
    Q_OBJECT
public:
    // selection may be null: OK then only closes the dialog.
    CTagsSelectionDlg(CIDData* selection, LibraryContext& context, DialogSeams& seams,
                      QWidget* parent = nullptr);

    QListWidget* available() const { return m_available; }
    QListWidget* chosen() const { return m_chosen; }

    void Fill(bool reload);
    void moveToChosen();
    void moveToAvailable();
    void onManageTags();
    void accept() override;

private:
    void move(QListWidget* from, QListWidget* to);
    // Leaves out of tags the ids that neither list holds: tags deleted meanwhile.
    void dropDeleted(CIDData& tags) const;

    CIDData* m_selection;
    LibraryContext& m_context;
    DialogSeams& m_seams;
    QListWidget* m_available;
    QListWidget* m_chosen;
};

// The tag picker of the import and watched-folder dialogs: this dialog on the library's tags, run
// through the seams.
TagPicker TagsSelectionPicker(LibraryContext& context, std::shared_ptr<DialogSeams> seams);
