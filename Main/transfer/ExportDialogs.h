#pragma once

#include "ui/TransferSeams.h"

#include <QDialog>

class IStoreHost;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
struct LibraryContext;

// The item data of the export pickers (those of the collection tree): the selected files, every
// file, a collection.
namespace ExportItem {
inline constexpr int kSelectedFiles = -1;
inline constexpr int kAllFiles = 0x30001;
inline constexpr int CollectionItem(int collectionId)
{
    return collectionId + 1;
}
} // namespace ExportItem

// What the folder and zip exports share: what to export and where.
class ExportDlgBase : public QDialog
{
    Q_OBJECT
public:
    int SelectedItem;
    QString OutputPath;

    PathChooser chooseOutput;

    QComboBox* picker() const { return m_picker; }
    QLineEdit* outputEdit() const { return m_output; }
    QPushButton* okButton() const { return m_ok; }
    virtual void updateState();

protected:
    ExportDlgBase(int item, LibraryContext* context, QWidget* parent);

    QComboBox* m_picker;
    QLineEdit* m_output;
    QPushButton* m_ok = nullptr;
    QWidget* m_extra;
};

class CExportFolderDlg : public ExportDlgBase
{
    Q_OBJECT
public:
    CExportFolderDlg(int item, LibraryContext* context, QWidget* parent = nullptr);
    void accept() override;
};

class CConfirmPasswordDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CConfirmPasswordDlg(QWidget* parent = nullptr);
    QString text() const;
    QLineEdit* edit() const { return m_edit; }

private:
    QLineEdit* m_edit;
};

class CExportZipDlg : public ExportDlgBase
{
    Q_OBJECT
public:
    // An empty or mistyped password is told through the context's host.
    CExportZipDlg(int item, LibraryContext* context, QWidget* parent = nullptr);
    QString Password;
    // The whole library is exported: the picker is disabled.
    bool WholeLibrary = false;

    // Asks for the password again; answers false when cancelled. The default runs CConfirmPasswordDlg.
    std::function<bool(QWidget* parent, QString& again)> confirmPassword;

    QCheckBox* passwordBox() const { return m_usePassword; }
    QLineEdit* passwordEdit() const { return m_password; }
    void setWholeLibrary(bool whole);
    void updateState() override;
    void accept() override;

private:
    IStoreHost& m_host;
    QCheckBox* m_usePassword;
    QLineEdit* m_password;
};
