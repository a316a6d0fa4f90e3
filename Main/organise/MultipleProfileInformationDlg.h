#pragma once

#include "store/tables/IDData.h"
#include "ui/DialogSeams.h"

#include <QDialog>
#include <QList>

#include <array>

struct LibraryContext;
class QCheckBox;
class QLineEdit;
class QPushButton;

// Writes the checked properties (title, author, subject, category, tags, comments) to every
// file of a selection; a field shows a value only when all files agree on it.
class CMultipleProfileInformationDlg : public QDialog
{
    Q_OBJECT
public:
    enum Field
    {
        Title,
        Author,
        Subject,
        Category,
        Tags,
        Comments,
        FieldCount
    };

    // fileIds is the caller's list; it must outlive the dialog.
    CMultipleProfileInformationDlg(const QList<int>& fileIds, LibraryContext& context, DialogSeams& seams,
                                   QWidget* parent = nullptr);

    void editTags();
    void accept() override;

    QCheckBox* check(Field field) const { return m_checks[field]; }
    QLineEdit* edit(Field field) const { return m_edits[field]; }
    CIDData CommonTags;

private:
    void loadCommonValues();

    const QList<int>& m_fileIds;
    LibraryContext& m_context;
    DialogSeams& m_seams;
    std::array<QCheckBox*, FieldCount> m_checks{};
    std::array<QLineEdit*, FieldCount> m_edits{};
    QPushButton* m_tagsButton = nullptr;
};
