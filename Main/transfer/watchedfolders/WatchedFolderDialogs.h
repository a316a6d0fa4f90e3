#pragma once

#include "store/tables/IDData.h"
#include "ui/TransferSeams.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
struct LibraryContext;

// Picks file types of the library into a selection of ids and names.
class CIncludeFileTypesDlg : public QDialog
{
    Q_OBJECT
public:
    CIncludeFileTypesDlg(CIDData* selection, LibraryContext* context, QWidget* parent = nullptr);

    QTreeWidget* list() const { return m_list; }
    void checkAll(bool checked);
    void accept() override;

private:
    CIDData* m_selection;
    QTreeWidget* m_list;
};

// One watched folder: where, which types, and what its files get.
class CWatchedFolderSettingsDlg : public QDialog
{
    Q_OBJECT
public:
    // Questions and refusals go to the context's host, whose data folder is the default dataFolder.
    CWatchedFolderSettingsDlg(int folderId, LibraryContext* context, QWidget* parent = nullptr);

    // The seams: the folder browser, the tag picker and the data folder the folder must keep out of.
    PathChooser chooseFolder;
    TagPicker pickTags;
    QString dataFolder;

    // Stores the folder; on success ends with Accepted, else shows why and stays open.
    void accept() override;

    void setPath(const QString& path);
    QString path() const;
    CIDData& fileTypes() { return m_fileTypes; }
    CIDData& tags() { return m_tags; }

    // The controls, for the tests.
    QCheckBox* includeSubfolders() const { return m_subfolders; }
    QRadioButton* allTypes() const { return m_allTypes; }
    QRadioButton* chosenTypes() const { return m_chosenTypes; }
    QPushButton* chooseTypesButton() const { return m_chooseTypes; }
    QLineEdit* typesText() const { return m_typesText; }
    QComboBox* collection() const { return m_collection; }
    QComboBox* frequency() const { return m_frequency; }
    QCheckBox* useBox(int property) const { return m_use[property]; }
    QLineEdit* textEdit(int property) const { return m_texts[property]; }
    QLineEdit* tagsText() const { return m_tagsText; }

    // The order of useBox/textEdit: title, author, subject, categories, comments, tags.
    enum Property
    {
        Title,
        Author,
        Subject,
        Categories,
        Comments,
        Tags,
        PropertyCount
    };

    void chooseTypes();
    void editTags();
    void browse();

private:
    void updateTypesText();
    void updateEnabled();

    int m_folderId;
    LibraryContext* m_context;
    CIDData m_fileTypes;
    CIDData m_tags;
    QLineEdit* m_path;
    QCheckBox* m_subfolders;
    QRadioButton* m_allTypes;
    QRadioButton* m_chosenTypes;
    QPushButton* m_chooseTypes;
    QLineEdit* m_typesText;
    QComboBox* m_collection;
    QComboBox* m_frequency;
    QCheckBox* m_use[PropertyCount] = {};
    QLineEdit* m_texts[PropertyCount] = {};
    QLineEdit* m_tagsText = nullptr;
    QPushButton* m_editTags = nullptr;
};

// The library's watched folders with Add, Edit and Remove.
class CManageWatchedFoldersDlg : public QDialog
{
    Q_OBJECT
public:
    // As the settings dialog: the context's host asks and gives the default dataFolder.
    explicit CManageWatchedFoldersDlg(LibraryContext* context, QWidget* parent = nullptr);

    // Runs the settings dialog for a folder (-1: a new one); true when it stored the folder. The
    // default runs CWatchedFolderSettingsDlg modally with the seams below.
    std::function<bool(int folderId)> editFolder;
    PathChooser chooseFolder;
    TagPicker pickTags;
    QString dataFolder;

    QTreeWidget* list() const { return m_list; }
    void fill();
    void addFolder();
    void editSelected();
    void removeSelected();

private:
    void updateButtons();

    LibraryContext* m_context;
    QTreeWidget* m_list;
    QPushButton* m_edit;
    QPushButton* m_remove;
};
