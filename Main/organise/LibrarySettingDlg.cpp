/*
 * Edits one library's LibrarySettings in a form. The caller hands settings in through SetSettings,
 * showSettings copies them into the widgets, and accept copies the widgets back into m_settings,
 * which Settings() then returns. The repository checkbox writes isRepository at once and enables
 * the path field and its chooser. The path field is read-only, so the chooser is the only way the
 * user changes it. OK runs two gates in order, a non-empty path and then approveRepository, and
 * either failure keeps the dialog open with focus on the path.
 */
#include "organise/LibrarySettingDlg.h"

#include "store/files/RepositoryFolder.h"
#include "ui/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

CLibrarySettingDlg::CLibrarySettingDlg(DialogSeams& seams, IStoreHost& host, QWidget* parent)
    : QDialog(parent), m_seams(seams), m_host(host)
{
    setWindowTitle(tr("文件库设置"));
    m_repository = new QCheckBox(tr("使用存储库"), this);
    m_repositoryEdit = new QLineEdit(this);
    m_repositoryEdit->setReadOnly(true);
    m_choose = new QPushButton(tr("..."), this);
    m_workspaceEdit = new QLineEdit(this);
    m_workspaceEdit->setReadOnly(true);
    m_workspaceType = new QComboBox(this);
    m_workspaceType->addItems(
        {tr("添加后保留原始文件"), tr("添加后删除原始文件"), tr("添加后提示删除原文件")});
    m_default = new QCheckBox(tr("使用默认文件库"), this);
    auto* repositoryRow = new QHBoxLayout;
    repositoryRow->addWidget(m_repositoryEdit);
    repositoryRow->addWidget(m_choose);
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    auto* form = new QFormLayout(this);
    form->addRow(m_repository);
    form->addRow(tr("存储库路径："), repositoryRow);
    form->addRow(tr("工作区文件夹位置："), m_workspaceEdit);
    form->addRow(m_workspaceType);
    form->addRow(m_default);
    form->addRow(buttons);
    connect(m_repository, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.isRepository = on ? 1 : 0;
        m_repositoryEdit->setEnabled(on);
        m_choose->setEnabled(on);
    });
    connect(m_choose, &QPushButton::clicked, this, &CLibrarySettingDlg::chooseRepository);
    // Runs before any SetSettings, so a dialog shown without one displays the default
    // LibrarySettings.
    showSettings();
}

void CLibrarySettingDlg::SetSettings(LibrarySettings settings)
{
    m_settings = std::move(settings);
    // Kept so approveRepository can tell a folder the user picked from the one the library already
    // had.
    m_initialRepository = m_settings.Repository;
    showSettings();
}

void CLibrarySettingDlg::showSettings()
{
    // WorkspaceType is a combo index, so it follows the order of the three items added in the
    // constructor.
    m_workspaceType->setCurrentIndex(m_settings.WorkspaceType);
    m_repository->setChecked(m_settings.isRepository != 0);
    m_repositoryEdit->setEnabled(m_settings.isRepository != 0);
    m_choose->setEnabled(m_settings.isRepository != 0);
    m_repositoryEdit->setText(m_settings.Repository);
    m_workspaceEdit->setText(m_settings.Workspace);
    m_default->setChecked(m_settings.isDefault != 0);
}

void CLibrarySettingDlg::chooseRepository()
{
    QString folder = m_seams.user->folderName(this, tr("存储库路径："), m_settings.Repository);
    if (folder.isEmpty())
        return;
    // A chosen folder always ends in a slash, so a pick of lib is stored as lib/.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_settings.Repository = folder;
    m_repositoryEdit->setText(folder);
}

bool CLibrarySettingDlg::approveRepository()
{
    const QString& folder = m_settings.Repository;
    // An unchanged folder passes without asking when the repository is off or the host already
    // allows it. Any changed folder is asked about, even with the repository off.
    const bool changed = folder != m_initialRepository;
    if (!changed && (m_settings.isRepository == 0 || IsRepositoryFolderAllowed(folder, m_host)))
        return true;
    const QString text =
        tr("程序将把添加到文件库的文件复制到文件夹 %1，并在其中创建和写入文件。是否允许使用此存储库文件夹？")
            .arg(folder);
    if (m_seams.user->ask(text, tr("文件库设置"), IStoreHost::YesNo, IStoreHost::Question) != IStoreHost::Yes)
        return false;
    // Approval is recorded only after the user says Yes, and a failed record is reported and
    // counts as a refusal.
    if (!ApproveRepositoryFolder(folder)) {
        m_seams.user->message(tr("无法记录存储库文件夹 %1").arg(folder), tr("文件库设置"), IStoreHost::Error);
        return false;
    }
    return true;
}

void CLibrarySettingDlg::accept()
{
    m_settings.Repository = m_repositoryEdit->text();
    m_settings.Workspace = m_workspaceEdit->text();
    m_settings.WorkspaceType = m_workspaceType->currentIndex();
    m_settings.isDefault = m_default->isChecked() ? 1 : 0;
    // The path is required even when the repository checkbox is off.
    if (m_settings.Repository.isEmpty()) {
        m_seams.user->message(tr("Invalid dest directory"), QString(), IStoreHost::NoIcon);
        m_repositoryEdit->setFocus();
        return;
    }
    if (!approveRepository()) {
        m_repositoryEdit->setFocus();
        return;
    }
    QDialog::accept();
}
