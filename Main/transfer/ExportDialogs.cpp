/*
 * Builds the export dialogs: ExportDlgBase lays out the item picker, the output path with its
 * browse button and an empty m_extra row that CExportZipDlg fills with the password controls. Any
 * change to the picker or output text calls the virtual updateState, which enables OK; accept
 * copies the choice into the public fields the caller reads. Each derived constructor sets
 * chooseOutput and calls updateState at its end, once its own widgets exist.
 */
#include "transfer/ExportDialogs.h"

#include "ui/DialogParts.h"

#include "ui/CollectionChoices.h"

#include "store/host/StoreHost.h"
#include "store/tables/LibraryContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using DialogParts::Caption;

using DialogParts::OkCancel;

} // namespace

ExportDlgBase::ExportDlgBase(int item, LibraryContext* context, QWidget* parent)
    : QDialog(parent), SelectedItem(item), m_picker(new QComboBox(this)), m_output(new QLineEdit(this)),
      m_extra(new QWidget(this))
{
    // Every kind of tree item, with the tree's own item data, so that the export runs the
    // library view's query of the chosen item.
    for (const CollectionPickerItem& entry : CollectionPickerItems(CollectionPickerSource::OfLibrary(context),
                                                                   CollectionPickerParts::kEverything)) {
        // Each indent level becomes two leading spaces; e.g. indent 2 prefixes four spaces.
        m_picker->addItem(QString(2 * entry.indent, QLatin1Char(' ')) + entry.text, entry.data);
        if (entry.italic) {
            QFont font = m_picker->font();
            font.setItalic(true);
            m_picker->setItemData(m_picker->count() - 1, font, Qt::FontRole);
        }
    }
    // findData answers -1 for an item not in the list, so the first entry is chosen then.
    m_picker->setCurrentIndex(qMax(0, m_picker->findData(item)));
    auto* browse = new QPushButton(tr("..."), this);
    connect(browse, &QPushButton::clicked, this, [this] {
        // With no chooser set, or when the chooser returns an empty string, the output text stays
        // as it is.
        const QString chosen = chooseOutput ? chooseOutput(this, m_output->text()) : QString();
        if (!chosen.isEmpty())
            m_output->setText(chosen);
    });
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this] { updateState(); });
    connect(m_output, &QLineEdit::textChanged, this, [this] { updateState(); });

    auto* buttons = OkCancel(this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(m_output, 1);
    outputRow->addWidget(browse);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("分类"), this), 0, 0);
    grid->addWidget(m_picker, 0, 1);
    auto* outputLabel = new QLabel(tr("&输出路径:"), this);
    outputLabel->setBuddy(m_output);
    grid->addWidget(outputLabel, 1, 0);
    grid->addLayout(outputRow, 1, 1);
    grid->addWidget(m_extra, 2, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    resize(480, 180);
}

void ExportDlgBase::updateState()
{
    // OK needs a chosen entry whose data is not 0 and a non-empty output path.
    m_ok->setEnabled(m_picker->currentIndex() >= 0 && m_picker->currentData().toInt() != 0 &&
                     !m_output->text().isEmpty());
}

CExportFolderDlg::CExportFolderDlg(int item, LibraryContext* context, QWidget* parent)
    : ExportDlgBase(item, context, parent)
{
    setWindowTitle(tr("导出至文件夹"));
    chooseOutput = FolderChooser(DialogParts::UserOf(context), tr("导出至文件夹"));
    updateState();
}

void CExportFolderDlg::accept()
{
    SelectedItem = m_picker->currentData().toInt();
    OutputPath = m_output->text();
    QDialog::accept();
}

CConfirmPasswordDlg::CConfirmPasswordDlg(QWidget* parent) : QDialog(parent), m_edit(new QLineEdit(this))
{
    setWindowTitle(tr("确认密码"));
    m_edit->setEchoMode(QLineEdit::Password);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("请再次输入密码:"), this));
    layout->addWidget(m_edit);
    layout->addWidget(OkCancel(this));
}

QString CConfirmPasswordDlg::text() const
{
    return m_edit->text();
}

// m_host binds to the context's host, so context and its host must exist for as long as the dialog
// does.
CExportZipDlg::CExportZipDlg(int item, LibraryContext* context, QWidget* parent)
    : ExportDlgBase(item, context, parent), m_host(*context->host),
      m_usePassword(new QCheckBox(tr("是否使用密码"), m_extra)), m_password(new QLineEdit(m_extra))
{
    setWindowTitle(tr("导出为ZIP"));
    chooseOutput = SaveZipChooser(&m_host, tr("导出为ZIP"));
    // The default confirmation runs through m_host, and the text typed there reaches accept
    // through again.
    confirmPassword = [this](QWidget* owner, QString& again) {
        CConfirmPasswordDlg confirm(owner);
        if (m_host.run(confirm) != QDialog::Accepted)
            return false;
        again = confirm.text();
        return true;
    };
    m_password->setEchoMode(QLineEdit::Password);
    auto* row = new QHBoxLayout(m_extra);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_usePassword);
    row->addWidget(m_password, 1);
    // Only clicked is connected, so a call to setChecked does not update the password edit until
    // updateState runs.
    connect(m_usePassword, &QCheckBox::clicked, this, [this] {
        updateState();
        m_password->setFocus();
        m_password->selectAll();
    });
    updateState();
}

void CExportZipDlg::setWholeLibrary(bool whole)
{
    WholeLibrary = whole;
    updateState();
}

void CExportZipDlg::updateState()
{
    m_picker->setEnabled(!WholeLibrary);
    // With WholeLibrary set, the picker's entry does not matter for OK; the password edit follows
    // the checkbox.
    const bool chosen = m_picker->currentIndex() >= 0 && m_picker->currentData().toInt() != 0;
    m_ok->setEnabled((WholeLibrary || chosen) && !m_output->text().isEmpty());
    m_password->setEnabled(m_usePassword->isChecked());
}

void CExportZipDlg::accept()
{
    SelectedItem = m_picker->currentData().toInt();
    OutputPath = m_output->text();
    // Password is cleared first, so an unchecked box or a failed check never leaves an earlier
    // password behind.
    Password.clear();
    if (m_usePassword->isChecked()) {
        const QString typed = m_password->text();
        // Each failed check returns without accepting and puts focus back on the password, so the
        // dialog stays open: an empty password, a cancelled or missing confirmation, then a
        // mismatch.
        if (typed.isEmpty()) {
            m_host.message(tr("密码不能为空"), Caption(), IStoreHost::NoIcon);
            m_password->setFocus();
            return;
        }
        QString again;
        if (!confirmPassword || !confirmPassword(this, again)) {
            m_password->setFocus();
            return;
        }
        if (again != typed) {
            m_host.message(tr("重新输入的密码不匹配"), Caption(), IStoreHost::NoIcon);
            m_password->setFocus();
            return;
        }
        Password = typed;
    }
    QDialog::accept();
}
