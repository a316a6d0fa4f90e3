#pragma once

#include "store/intake/AddFileOptions.h"
#include "store/tables/IDData.h"
#include "ui/TransferSeams.h"

#include <QDialog>

class IStoreHost;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct LibraryContext;

// The default properties an import gives its files.
class CEditFilePropertiesDlg : public QDialog
{
    Q_OBJECT
public:
    // Edits options and tags in place at OK; with a null options record it works on its own.
    CEditFilePropertiesDlg(AddFileOptions* options, CIDData* tags, QWidget* parent = nullptr);

    TagPicker pickTags;

    enum Property
    {
        Title,
        Author,
        Subject,
        Category,
        Tags,
        Comments,
        PropertyCount
    };
    QCheckBox* useBox(int property) const { return m_use[property]; }
    QLineEdit* textEdit(int property) const { return m_texts[property]; }
    void editTags();
    void accept() override;

private:
    void updateEnabled();

    AddFileOptions m_ownOptions;
    AddFileOptions* m_options;
    CIDData* m_tags;
    CIDData m_workingTags;
    QCheckBox* m_use[PropertyCount] = {};
    QLineEdit* m_texts[PropertyCount] = {};
    QPushButton* m_editTags = nullptr;
};

// What the folder and zip imports share: the source, the types, the collection and the properties.
class ImportFilesDlg : public QDialog
{
    Q_OBJECT
public:
    QString SourcePath;
    AddFileOptions Options;
    CIDData Tags;

    PathChooser chooseSource;
    TagPicker pickTags;

    QLineEdit* sourceEdit() const { return m_source; }
    QRadioButton* allTypes() const { return m_allTypes; }
    QRadioButton* chosenTypes() const { return m_chosenTypes; }
    QPushButton* chooseTypesButton() const { return m_chooseTypes; }
    QLineEdit* typesText() const { return m_typesText; }
    QComboBox* collection() const { return m_collection; }
    QPushButton* okButton() const { return m_ok; }

    void chooseTypes();
    void editProperties();
    void updateState();

protected:
    // A missing source is told through the context's host.
    ImportFilesDlg(LibraryContext* context, bool zip, QWidget* parent);
    // Takes the common choices at OK; false (and a message) when the source is not there.
    bool takeChoices(const QString& invalidText);

    LibraryContext* m_context;
    QLineEdit* m_source;
    QRadioButton* m_allTypes;
    QRadioButton* m_chosenTypes;
    QPushButton* m_chooseTypes;
    QLineEdit* m_typesText;
    QComboBox* m_collection;
    QPushButton* m_ok = nullptr;
    QWidget* m_extra = nullptr;
};

class CImportFolderDlg : public ImportFilesDlg
{
    Q_OBJECT
public:
    explicit CImportFolderDlg(LibraryContext* context, QWidget* parent = nullptr);
    bool IncludeSubfolders = false;
    QCheckBox* subfoldersBox() const { return m_subfolders; }
    void accept() override;

private:
    QCheckBox* m_subfolders;
};

class CImportZipDlg : public ImportFilesDlg
{
    Q_OBJECT
public:
    explicit CImportZipDlg(LibraryContext* context, QWidget* parent = nullptr);
    QString Password;
    QCheckBox* passwordBox() const { return m_usePassword; }
    QLineEdit* passwordEdit() const { return m_password; }
    void accept() override;

private:
    QCheckBox* m_usePassword;
    QLineEdit* m_password;
};

// The archive, its password and the folder that a library archive is unpacked into.
class CImportLibraryFromZip : public QDialog
{
    Q_OBJECT
public:
    // host tells what is missing at OK; not owned.
    explicit CImportLibraryFromZip(IStoreHost& host, QWidget* parent = nullptr);
    QString Password;
    QString DestinationFolder;
    QString ArchivePath;

    PathChooser chooseArchive;
    PathChooser chooseFolder;

    QLineEdit* archiveEdit() const { return m_archive; }
    QLineEdit* destinationEdit() const { return m_destination; }
    QCheckBox* passwordBox() const { return m_usePassword; }
    QLineEdit* passwordEdit() const { return m_password; }
    void browseFolder();
    void accept() override;

private:
    IStoreHost& m_host;
    QLineEdit* m_archive;
    QLineEdit* m_destination;
    QCheckBox* m_usePassword;
    QLineEdit* m_password;
};
