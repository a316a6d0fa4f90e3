#pragma once

#include "ui/DialogSeams.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// A library's settings as the library window hands them to its settings dialog and back.
struct LibrarySettings
{
    int isRepository = 0;
    QString Repository;
    QString Workspace;
    int WorkspaceType = 0;
    int isDefault = 0;
};

// The per-library settings. A repository folder that the store may not write into yet, or one
// the user changed, is approved by the user before OK takes it.
class CLibrarySettingDlg : public QDialog
{
    Q_OBJECT
public:
    // host: whose data folder holds the repositories the store may write into; not owned.
    CLibrarySettingDlg(DialogSeams& seams, IStoreHost& host, QWidget* parent = nullptr);

    void SetSettings(LibrarySettings settings);
    const LibrarySettings& Settings() const { return m_settings; }

    void chooseRepository();
    void accept() override;

    QCheckBox* repositoryCheck() const { return m_repository; }
    QLineEdit* repositoryEdit() const { return m_repositoryEdit; }
    QComboBox* workspaceType() const { return m_workspaceType; }

private:
    void showSettings();
    bool approveRepository();

    DialogSeams& m_seams;
    IStoreHost& m_host;
    LibrarySettings m_settings;
    QString m_initialRepository;
    QCheckBox* m_repository;
    QLineEdit* m_repositoryEdit;
    QPushButton* m_choose;
    QLineEdit* m_workspaceEdit;
    QComboBox* m_workspaceType;
    QCheckBox* m_default;
};
