/*
 * Builds the import dialogs. CEditFilePropertiesDlg edits the document properties and tags of an
 * AddFileOptions. ImportFilesDlg holds what the folder and zip imports share (source path, file
 * types, target collection, properties), and its takeChoices checks the source and writes the
 * choices into Options; CImportFolderDlg and CImportZipDlg call it from accept before adding their
 * own fields. CImportLibraryFromZip separately asks for an archive, a password and a destination
 * folder, and every dialog here stays open on a failed check, showing a message through the host
 * and focusing the field at fault.
 */
#include "transfer/ImportDialogs.h"

#include "ui/DialogParts.h"

#include "transfer/watchedfolders/WatchedFolderDialogs.h"
#include "ui/CollectionChoices.h"

#include "store/host/StoreHost.h"
#include "store/tables/LibraryContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {

using DialogParts::Caption;

using DialogParts::OkCancel;

// A file-system object of exactly that name: "dir/" with a trailing "/" is not "dir".
bool ExistsExactly(const QString& path)
{
    if (path.isEmpty() || (path.size() > 1 && path.endsWith('/')))
        return false;
    // stat succeeds for any kind of object, so a folder and a file both pass.
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// Puts edit and button in one margin-free row; the edit takes the extra width.
QWidget* WithButton(QLineEdit* edit, QPushButton* button, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edit, 1);
    row->addWidget(button);
    return box;
}

} // namespace

// Without options the dialog edits its own m_ownOptions. The tags are copied into m_workingTags,
// so the caller's set changes only on OK.
CEditFilePropertiesDlg::CEditFilePropertiesDlg(AddFileOptions* options, CIDData* tags, QWidget* parent)
    : QDialog(parent), m_options(options ? options : &m_ownOptions), m_tags(tags)
{
    setWindowTitle(tr("文件属性"));
    if (tags)
        m_workingTags = *tags;
    // The three arrays are indexed together by p and must list the properties in the same order,
    // the order in which Tags indexes the tags row below.
    const char* labels[PropertyCount] = {"标题:", "作者:", "主题:", "类别:", "标签：", "备注:"};
    const int use[PropertyCount] = {m_options->texts.given.title,   m_options->texts.given.author,
                                    m_options->texts.given.subject, m_options->texts.given.category,
                                    m_options->texts.given.tags,    m_options->texts.given.comments};
    const QString texts[PropertyCount] = {m_options->texts.title,   m_options->texts.author,
                                          m_options->texts.subject, m_options->texts.category,
                                          m_options->texts.tags,    m_options->texts.comments};
    auto* grid = new QGridLayout;
    for (int p = 0; p < PropertyCount; ++p) {
        m_use[p] = new QCheckBox(tr(labels[p]), this);
        m_texts[p] = new QLineEdit(texts[p], this);
        m_use[p]->setChecked(use[p] != 0);
        grid->addWidget(m_use[p], p, 0);
        grid->addWidget(m_texts[p], p, 1);
        connect(m_use[p], &QCheckBox::toggled, this, [this] { updateEnabled(); });
    }
    // The tags text can be changed only through the edit button, which fills it from
    // m_workingTags.
    m_texts[Tags]->setReadOnly(true);
    m_editTags = new QPushButton(tr("编辑"), this);
    grid->addWidget(m_editTags, Tags, 2);
    connect(m_editTags, &QPushButton::clicked, this, &CEditFilePropertiesDlg::editTags);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(OkCancel(this));
    updateEnabled();
}

void CEditFilePropertiesDlg::updateEnabled()
{
    for (int p = 0; p < PropertyCount; ++p)
        m_texts[p]->setEnabled(m_use[p]->isChecked());
    // The button follows the tags checkbox the way each text edit follows its own box.
    m_editTags->setEnabled(m_use[Tags]->isChecked());
}

void CEditFilePropertiesDlg::editTags()
{
    // Also after Cancel: tags deleted meanwhile have left the set.
    if (pickTags) {
        pickTags(this, m_workingTags);
        m_texts[Tags]->setText(m_workingTags.JoinNames());
    }
}

void CEditFilePropertiesDlg::accept()
{
    bool* use[PropertyCount] = {&m_options->texts.given.title,   &m_options->texts.given.author,
                                &m_options->texts.given.subject, &m_options->texts.given.category,
                                &m_options->texts.given.tags,    &m_options->texts.given.comments};
    QString* texts[PropertyCount] = {&m_options->texts.title,   &m_options->texts.author,
                                     &m_options->texts.subject, &m_options->texts.category,
                                     &m_options->texts.tags,    &m_options->texts.comments};
    // Every Use flag is written, but a text only when its box is checked, so an unchecked property
    // keeps the text it had.
    for (int p = 0; p < PropertyCount; ++p) {
        *use[p] = m_use[p]->isChecked() ? 1 : 0;
        if (m_use[p]->isChecked())
            *texts[p] = m_texts[p]->text();
    }
    // With no tag set given, the edited tags are dropped.
    if (m_tags)
        *m_tags = m_workingTags;
    QDialog::accept();
}

ImportFilesDlg::ImportFilesDlg(LibraryContext* context, bool zip, QWidget* parent)
    : QDialog(parent), m_context(context), m_source(new QLineEdit(this)),
      m_allTypes(new QRadioButton(tr("所有文件类型"), this)),
      m_chosenTypes(new QRadioButton(tr("仅选中的文件类型"), this)),
      m_chooseTypes(new QPushButton(tr("&选择"), this)), m_typesText(new QLineEdit(this)),
      m_collection(new QComboBox(this))
{
    IUserInteraction* user = DialogParts::UserOf(context);
    chooseSource =
        zip ? OpenZipChooser(user, tr("从 ZIP 存档导入文件")) : FolderChooser(user, tr("从文件夹导入文件"));
    m_typesText->setReadOnly(true);
    auto* browse = new QPushButton(tr("..."), this);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = chooseSource ? chooseSource(this, m_source->text()) : QString();
        if (!chosen.isEmpty())
            m_source->setText(chosen);
    });
    auto* properties = new QPushButton(tr("&属性"), this);
    connect(properties, &QPushButton::clicked, this, &ImportFilesDlg::editProperties);
    connect(m_chooseTypes, &QPushButton::clicked, this, &ImportFilesDlg::chooseTypes);
    connect(m_source, &QLineEdit::textChanged, this, &ImportFilesDlg::updateState);
    connect(m_allTypes, &QRadioButton::clicked, this, &ImportFilesDlg::updateState);
    connect(m_chosenTypes, &QRadioButton::clicked, this, &ImportFilesDlg::updateState);

    // Entry data is the collection id plus 1, so 0 (the "-" entry) means no collection;
    // takeChoices stores it with collectionOffset 1.
    m_collection->addItem(QStringLiteral("-"), 0);
    for (const CollectionChoice& choice : LoadCollectionChoices(context))
        m_collection->addItem(choice.text, choice.id + 1);
    // The "-" entry is chosen first; an empty accepted-type list starts with all types chosen, any
    // other with only the chosen types.
    m_collection->setCurrentIndex(0);
    (Options.acceptedTypes.IsEmpty() ? m_allTypes : m_chosenTypes)->setChecked(true);

    auto* buttons = OkCancel(this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // m_extra exists once this base constructor is done, so the derived constructors can place
    // their own controls in it; they also call updateState, which this constructor does not.
    m_extra = new QWidget(this);
    auto* grid = new QGridLayout;
    grid->addWidget(WithButton(m_source, browse, this), 0, 0, 1, 2);
    grid->addWidget(m_extra, 1, 0, 1, 2);
    grid->addWidget(m_allTypes, 2, 0);
    grid->addWidget(m_chosenTypes, 3, 0);
    grid->addWidget(m_chooseTypes, 3, 1);
    grid->addWidget(m_typesText, 4, 0, 1, 2);
    grid->addWidget(new QLabel(tr("添加到分类"), this), 5, 0);
    grid->addWidget(m_collection, 5, 1);
    grid->addWidget(properties, 6, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void ImportFilesDlg::updateState()
{
    // OK needs only some source text; whether it exists is checked in accept.
    m_ok->setEnabled(!m_source->text().isEmpty());
    m_chooseTypes->setEnabled(m_chosenTypes->isChecked());
    // The read-only text shows all types, none when the chosen list is empty, or the chosen names.
    if (m_allTypes->isChecked())
        m_typesText->setText(tr("所有"));
    else
        m_typesText->setText(Options.acceptedTypes.IsEmpty() ? tr("无") : Options.acceptedTypes.JoinNames());
}

void ImportFilesDlg::chooseTypes()
{
    // The picker edits Options.acceptedTypes in place; updateState then shows the new list.
    CIncludeFileTypesDlg picker(&Options.acceptedTypes, m_context, this);
    DialogParts::RunNested(m_context, picker);
    updateState();
}

void ImportFilesDlg::editProperties()
{
    // The properties dialog writes into Options and Tags directly, and gets the same tag picker
    // this dialog has.
    CEditFilePropertiesDlg properties(&Options, &Tags, this);
    properties.pickTags = pickTags;
    DialogParts::RunNested(m_context, properties);
}

bool ImportFilesDlg::takeChoices(const QString& invalidText)
{
    const QString text = m_source->text();
    // The source must exist exactly as typed; otherwise the caller's message is shown and nothing
    // is stored.
    if (!ExistsExactly(text)) {
        m_context->host->message(invalidText, Caption(), IStoreHost::NoIcon);
        m_source->setFocus();
        return false;
    }
    SourcePath = text;
    // An empty combo gives 0, that is, no collection.
    Options.collectionValue = m_collection->currentIndex() < 0 ? 0 : m_collection->currentData().toInt();
    Options.collectionOffset = 1;
    // Choosing all types clears any list picked before, since an empty list is what all types
    // stands for here.
    if (m_allTypes->isChecked())
        Options.acceptedTypes.Clear();
    return true;
}

CImportFolderDlg::CImportFolderDlg(LibraryContext* context, QWidget* parent)
    : ImportFilesDlg(context, false, parent), m_subfolders(new QCheckBox(tr("包含子文件夹"), m_extra))
{
    setWindowTitle(tr("从文件夹导入文件"));
    auto* row = new QHBoxLayout(m_extra);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_subfolders);
    // The box starts from the IncludeSubfolders member, which accept overwrites with the box's
    // state.
    m_subfolders->setChecked(IncludeSubfolders);
    updateState();
}

void CImportFolderDlg::accept()
{
    // A relative path would be taken against the program's working folder, and the rows would
    // name paths that no later start finds.
    const QString text = m_source->text();
    // An empty text passes this check and is rejected by takeChoices instead.
    if (!text.isEmpty() && QDir::isRelativePath(text)) {
        m_context->host->message(tr("“%1”不是完整的文件夹路径，请输入以“/”开头的完整路径。").arg(text),
                                 Caption(), IStoreHost::NoIcon);
        m_source->setFocus();
        return;
    }
    if (!takeChoices(tr("无效的源文件路径")))
        return;
    IncludeSubfolders = m_subfolders->isChecked();
    QDialog::accept();
}

CImportZipDlg::CImportZipDlg(LibraryContext* context, QWidget* parent)
    : ImportFilesDlg(context, true, parent), m_usePassword(new QCheckBox(tr("密码"), m_extra)),
      m_password(new QLineEdit(m_extra))
{
    setWindowTitle(tr("从 ZIP 存档导入文件"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* row = new QHBoxLayout(m_extra);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_usePassword);
    row->addWidget(m_password, 1);
    // The password edit is enabled only while the box is checked; it starts disabled because the
    // box starts unchecked.
    connect(m_usePassword, &QCheckBox::toggled, m_password, &QLineEdit::setEnabled);
    m_password->setEnabled(false);
    updateState();
}

void CImportZipDlg::accept()
{
    if (!takeChoices(tr("Invalid source path")))
        return;
    // An unchecked box gives an empty password, whatever was typed.
    Password = m_usePassword->isChecked() ? m_password->text() : QString();
    QDialog::accept();
}

CImportLibraryFromZip::CImportLibraryFromZip(IStoreHost& host, QWidget* parent)
    : QDialog(parent), chooseArchive(OpenZipChooser(&host, tr("从 ZIP 存档导入库"))),
      chooseFolder(FolderChooser(&host, tr("选择目标文件夹"))), m_host(host), m_archive(new QLineEdit(this)),
      m_destination(new QLineEdit(this)), m_usePassword(new QCheckBox(tr("密码"), this)),
      m_password(new QLineEdit(this))
{
    setWindowTitle(tr("从 ZIP 存档导入库"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setEnabled(false);
    connect(m_usePassword, &QCheckBox::toggled, m_password, &QLineEdit::setEnabled);
    auto* browseArchive = new QPushButton(tr("..."), this);
    connect(browseArchive, &QPushButton::clicked, this, [this] {
        const QString chosen = chooseArchive ? chooseArchive(this, m_archive->text()) : QString();
        if (!chosen.isEmpty())
            m_archive->setText(chosen);
    });
    auto* browseFolderButton = new QPushButton(tr("..."), this);
    connect(browseFolderButton, &QPushButton::clicked, this, &CImportLibraryFromZip::browseFolder);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("ZIP 存档:"), this), 0, 0);
    grid->addWidget(WithButton(m_archive, browseArchive, this), 0, 1);
    grid->addWidget(m_usePassword, 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(new QLabel(tr("目标文件夹:"), this), 2, 0);
    grid->addWidget(WithButton(m_destination, browseFolderButton, this), 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(OkCancel(this));
    resize(480, 160);
}

void CImportLibraryFromZip::browseFolder()
{
    // Trailing slashes are removed but a lone "/" is kept; e.g. "/data//" becomes "/data". An
    // empty answer leaves the destination unchanged.
    QString chosen = chooseFolder ? chooseFolder(this, DestinationFolder) : QString();
    while (chosen.size() > 1 && chosen.endsWith('/'))
        chosen.chop(1);
    if (chosen.isEmpty())
        return;
    DestinationFolder = chosen;
    m_destination->setText(chosen);
}

void CImportLibraryFromZip::accept()
{
    // The destination is taken from the edit as typed and only checked for being non-empty;
    // whether it exists is not checked here.
    DestinationFolder = m_destination->text();
    if (DestinationFolder.isEmpty()) {
        m_host.message(tr("Invalid dest directory"), Caption(), IStoreHost::NoIcon);
        m_destination->setFocus();
        return;
    }
    ArchivePath = m_archive->text();
    // isFile is false both for a missing path and for a folder, so either is refused.
    if (!QFileInfo(ArchivePath).isFile()) {
        m_host.message(tr("Invalid archive file path"), Caption(), IStoreHost::NoIcon);
        m_archive->setFocus();
        return;
    }
    Password = m_usePassword->isChecked() ? m_password->text() : QString();
    QDialog::accept();
}
