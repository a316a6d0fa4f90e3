/*
 * Builds three dialogs for a library's watched folders: a checklist of file types, a form for one
 * folder's settings, and a list of all folders. The list's editFolder callback opens the form,
 * copying in the list's current chooseFolder, pickTags and dataFolder, and the list is refilled
 * only when that form is accepted. The form loads the stored row, its file types into m_fileTypes
 * and its tags into m_tags. The type checklist rewrites m_fileTypes in place. On OK the form
 * checks the path with WatchedFolderConflict, then saves the row together with those type and tag
 * ids.
 */
#include "transfer/watchedfolders/WatchedFolderDialogs.h"

#include "ui/DialogParts.h"

#include "transfer/watchedfolders/WatchedFolderRules.h"

#include "store/files/DataFolder.h"
#include "store/host/StoreHost.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TCollections.h"
#include "store/tables/TFExtensions.h"
#include "store/tables/TTags.h"
#include "store/tables/TWatchedFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using DialogParts::Caption;
using DialogParts::RunNested;
using DialogParts::UserOf;

// The data folder that a watched folder must keep out of: the library's host's; empty without one.
QString DataFolderOf(const LibraryContext* context)
{
    // Passed on as dataFolder, which accept hands to WatchedFolderConflict.
    return context && context->host ? GetAppDataFolder(*context->host) : QString();
}

// A flat list with whole-row selection; each caller stores a row id under Qt::UserRole in column 0
// and reads it back from there.
QTreeWidget* MakeList(QWidget* parent, const QStringList& headers)
{
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setHeaderLabels(headers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    return list;
}

// Copies the label's own font so that only the weight changes, not the family or size.
QLabel* BoldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// Each file type row becomes a checkable item that carries its id under UserRole. It starts
// checked when the selection already holds that id (FindID >= 0). With a null selection every item
// starts unchecked and accept writes nothing.
CIncludeFileTypesDlg::CIncludeFileTypesDlg(CIDData* selection, LibraryContext* context, QWidget* parent)
    : QDialog(parent), m_selection(selection), m_list(MakeList(this, {tr("文件类型"), tr("描述")}))
{
    setWindowTitle(tr("包含选中类型"));
    if (context && context->database) {
        CTFExtensions types(context->database);
        if (types.SelectAll()) {
            // Stops at the first unloaded row or at a failed MoveNext, so a failing cursor cannot
            // loop forever.
            while (types.rowLoaded()) {
                auto* item = new QTreeWidgetItem(m_list, {types.Name, types.Desc});
                item->setData(0, Qt::UserRole, types.id);
                item->setCheckState(0, selection && selection->FindID(types.id) >= 0 ? Qt::Checked
                                                                                     : Qt::Unchecked);
                if (!types.MoveNext())
                    break;
            }
        }
    }
    // Sorting is switched on only after filling, so rows appear by type name rather than table
    // order; accept walks this sorted order.
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);
    m_list->header()->resizeSection(0, 120);

    // These buttons change only the check marks; the selection is written at OK.
    auto* all = new QPushButton(tr("选择所有"), this);
    auto* none = new QPushButton(tr("取消全选"), this);
    connect(all, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { checkAll(false); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(all);
    row->addWidget(none);
    row->addStretch();
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(row);
    resize(420, 360);
}

// Sets every top-level item, including items scrolled out of view.
void CIncludeFileTypesDlg::checkAll(bool checked)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// The selection is cleared and rebuilt from the checked items, so unchecking an item removes its
// id. Cancel never reaches this, so it leaves the caller's set unchanged.
void CIncludeFileTypesDlg::accept()
{
    if (m_selection) {
        m_selection->Clear();
        for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = m_list->topLevelItem(i);
            if (item->checkState(0) == Qt::Checked)
                m_selection->Add(item->data(0, Qt::UserRole).toInt(), item->text(0));
        }
    }
    QDialog::accept();
}

// A positive folderId loads that stored folder. addFolder passes -1, which leaves only the
// defaults and the collection list.
CWatchedFolderSettingsDlg::CWatchedFolderSettingsDlg(int folderId, LibraryContext* context, QWidget* parent)
    : QDialog(parent), chooseFolder(FolderChooser(UserOf(context), tr("选择监听文件夹"))),
      dataFolder(DataFolderOf(context)), m_folderId(folderId), m_context(context),
      m_path(new QLineEdit(this)), m_subfolders(new QCheckBox(tr("包含子文件夹"), this)),
      m_allTypes(new QRadioButton(tr("所有文件类型"), this)),
      m_chosenTypes(new QRadioButton(tr("选中的文件类型"), this)),
      m_chooseTypes(new QPushButton(tr("选择"), this)), m_typesText(new QLineEdit(this)),
      m_collection(new QComboBox(this)), m_frequency(new QComboBox(this))
{
    setWindowTitle(tr("设置监听文件夹"));
    m_path->setReadOnly(true);
    m_typesText->setReadOnly(true);
    auto* browseButton = new QPushButton(tr("浏览"), this);
    connect(browseButton, &QPushButton::clicked, this, &CWatchedFolderSettingsDlg::browse);
    connect(m_chooseTypes, &QPushButton::clicked, this, &CWatchedFolderSettingsDlg::chooseTypes);
    connect(m_allTypes, &QRadioButton::clicked, this, [this] { updateTypesText(); });
    connect(m_chosenTypes, &QRadioButton::clicked, this, [this] { updateTypesText(); });
    m_frequency->addItems({tr("始终"), tr("每 10 分钟"), tr("每小时"), tr("每天")});

    // The order must match the property indices, with Tags last, because the loops below and
    // accept index m_use and m_texts by those constants.
    const char* labels[PropertyCount] = {"标题:", "作者:", "主题:", "类别:", "备注:", "标签："};
    auto* properties = new QGridLayout;
    for (int p = 0; p < PropertyCount; ++p) {
        m_use[p] = new QCheckBox(tr(labels[p]), this);
        m_texts[p] = new QLineEdit(this);
        properties->addWidget(m_use[p], p, 0);
        properties->addWidget(m_texts[p], p, 1);
        connect(m_use[p], &QCheckBox::toggled, this, [this] { updateEnabled(); });
    }
    // The Tags row shows m_tags as read-only text; the tags themselves are changed only through
    // the edit button in column 2.
    m_tagsText = m_texts[Tags];
    m_tagsText->setReadOnly(true);
    m_editTags = new QPushButton(tr("编辑"), this);
    connect(m_editTags, &QPushButton::clicked, this, &CWatchedFolderSettingsDlg::editTags);
    properties->addWidget(m_editTags, Tags, 2);

    // Defaults, then the stored folder.
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Falls back to the home folder when no desktop location is known.
    m_path->setText(desktop.isEmpty() ? QDir::homePath() : desktop);
    m_allTypes->setChecked(true);
    int collectionId = 0;
    bool paused = false;
    if (context && context->database) {
        CTWatchedFolder folder(context->database);
        if (folderId > 0 && folder.SelectByID(folderId) && folder.rowLoaded()) {
            m_path->setText(folder.Path);
            (folder.AllFileType ? m_allTypes : m_chosenTypes)->setChecked(true);
            m_subfolders->setChecked(folder.IncludeSubfolders);
            // Clamped to the four combo entries; for example, an unpaused value of 7 shows index
            // 3.
            m_frequency->setCurrentIndex(qBound(0, UnpausedWatchFrequency(folder.Frequency), 3));
            paused = IsPausedWatchFrequency(folder.Frequency);
            // All six check states are stored. Only five texts exist, because the tag text comes
            // from m_tags.
            const int use[] = {folder.texts.given.title,    folder.texts.given.author,
                               folder.texts.given.subject,  folder.texts.given.category,
                               folder.texts.given.comments, folder.texts.given.tags};
            const QString texts[] = {folder.texts.title, folder.texts.author, folder.texts.subject,
                                     folder.texts.category, folder.texts.comments};
            for (int p = 0; p < PropertyCount; ++p)
                m_use[p]->setChecked(use[p] != 0);
            for (int p = 0; p < Tags; ++p)
                m_texts[p]->setText(texts[p]);
            collectionId = folder.collectionId;
        }
        // Runs for any positive id, even when the row itself failed to load.
        if (folderId > 0) {
            CTFExtensions types(context->database);
            types.LoadWatchedFolderExtensions(m_fileTypes, folderId);
            CTTags tagTable(context->database);
            tagTable.LoadWatchedFolderTags(m_tags, folderId);
        }
        // "None" carries 0, so a folder with no collection selects it. findData returns -1 for an
        // id that is not listed, and qMax turns that into index 0.
        m_collection->addItem(tr(" - 无 - "), 0);
        CTCollections collections(context->database);
        if (collections.SelectChildren(CTCollections::kAllCollections)) {
            while (collections.rowLoaded()) {
                m_collection->addItem(collections.Name, collections.id);
                if (!collections.MoveNext())
                    break;
            }
        }
        m_collection->setCurrentIndex(qMax(0, m_collection->findData(collectionId)));
    }
    // Runs without a database too, so the type field, tag field and enabled states match the
    // defaults.
    m_tagsText->setText(m_tags.JoinNames());
    updateTypesText();
    updateEnabled();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QGridLayout;
    form->addWidget(BoldLabel(tr("位置:"), this), 0, 0);
    form->addWidget(m_path, 0, 1);
    form->addWidget(browseButton, 0, 2);
    form->addWidget(m_subfolders, 1, 1);
    form->addWidget(BoldLabel(tr("包含:"), this), 2, 0);
    form->addWidget(m_allTypes, 2, 1);
    form->addWidget(m_chosenTypes, 3, 1);
    form->addWidget(m_chooseTypes, 3, 2);
    form->addWidget(m_typesText, 4, 1, 1, 2);
    form->addWidget(BoldLabel(tr("分类:"), this), 5, 0);
    form->addWidget(m_collection, 5, 1, 1, 2);
    form->addWidget(BoldLabel(tr("获取频率:"), this), 6, 0);
    form->addWidget(m_frequency, 6, 1, 1, 2);
    auto* layout = new QVBoxLayout(this);
    // The note is shown only for a folder whose stored frequency counts as paused; it goes above
    // the form.
    if (paused) {
        // Its OK stores the chosen interval, and the assistant scans the folder from then on.
        auto* note = new QLabel(tr("这个监听文件夹随导入的文件库而来，已暂停。确认位置无误后按“确定”，"
                                   "它才会被监听。"),
                                this);
        note->setObjectName(QStringLiteral("pausedNote"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addLayout(form);
    layout->addLayout(properties);
    layout->addWidget(buttons);
}

void CWatchedFolderSettingsDlg::setPath(const QString& path)
{
    m_path->setText(path);
}

QString CWatchedFolderSettingsDlg::path() const
{
    return m_path->text();
}

// m_fileTypes is kept while "all types" is chosen, so switching back shows the earlier choice
// again.
void CWatchedFolderSettingsDlg::updateTypesText()
{
    m_chooseTypes->setEnabled(m_chosenTypes->isChecked());
    m_typesText->setText(m_allTypes->isChecked() ? tr("所有") : m_fileTypes.JoinNames());
}

// Each text field follows its check box. For Tags the field is read-only anyway, so its edit
// button is enabled along with it.
void CWatchedFolderSettingsDlg::updateEnabled()
{
    for (int p = 0; p < PropertyCount; ++p)
        m_texts[p]->setEnabled(m_use[p]->isChecked());
    m_editTags->setEnabled(m_use[Tags]->isChecked());
}

void CWatchedFolderSettingsDlg::browse()
{
    if (!chooseFolder)
        return;
    QString chosen = chooseFolder(this, m_path->text());
    // Trailing slashes are trimmed, but a lone "/" is kept: "/data/docs//" becomes "/data/docs".
    // An empty result leaves the current path in place.
    while (chosen.size() > 1 && chosen.endsWith('/'))
        chosen.chop(1);
    if (!chosen.isEmpty())
        m_path->setText(chosen);
}

void CWatchedFolderSettingsDlg::chooseTypes()
{
    // The picker edits m_fileTypes directly. Only on its OK has the set changed, so only then is
    // the text refreshed.
    CIncludeFileTypesDlg picker(&m_fileTypes, m_context, this);
    if (RunNested(m_context, picker) == QDialog::Accepted)
        updateTypesText();
}

// Without a pickTags callback the button does nothing.
void CWatchedFolderSettingsDlg::editTags()
{
    // Also after Cancel: tags deleted meanwhile have left the set.
    if (pickTags) {
        // Called whether the tags dialog was accepted or cancelled.
        pickTags(this, m_tags);
        m_tagsText->setText(m_tags.JoinNames());
    }
}

void CWatchedFolderSettingsDlg::accept()
{
    const QString folderPath = m_path->text();
    // Returning without QDialog::accept keeps the form open. An empty path, or having no database,
    // gives no message.
    if (folderPath.isEmpty() || !m_context || !m_context->database)
        return;
    // A conflict is shown as a warning and keeps the form open for another path.
    const QString conflict = WatchedFolderConflict(folderPath, *m_context, dataFolder);
    if (!conflict.isEmpty()) {
        m_context->host->message(conflict, Caption(), IStoreHost::Warning);
        return;
    }
    CTWatchedFolder folder(m_context->database);
    folder.id = m_folderId;
    folder.Path = folderPath;
    folder.AllFileType = m_allTypes->isChecked();
    // Guards an empty combo, whose currentData would not hold a collection id.
    folder.collectionId = m_collection->currentIndex() < 0 ? 0 : m_collection->currentData().toInt();
    folder.IncludeSubfolders = m_subfolders->isChecked();
    // Stores the chosen interval index (0..3); qMax turns an unset index of -1 into 0.
    folder.Frequency = qMax(0, m_frequency->currentIndex());
    folder.texts.given.title = m_use[Title]->isChecked();
    folder.texts.given.author = m_use[Author]->isChecked();
    folder.texts.given.subject = m_use[Subject]->isChecked();
    folder.texts.given.category = m_use[Categories]->isChecked();
    folder.texts.given.comments = m_use[Comments]->isChecked();
    folder.texts.given.tags = m_use[Tags]->isChecked();
    folder.texts.title = m_texts[Title]->text();
    folder.texts.author = m_texts[Author]->text();
    folder.texts.subject = m_texts[Subject]->text();
    folder.texts.category = m_texts[Categories]->text();
    folder.texts.comments = m_texts[Comments]->text();
    // The type ids are saved even when all types are chosen, so an earlier choice survives. On a
    // failure the form stays open for a retry.
    if (!folder.Save(&m_fileTypes.ids, &m_tags.ids)) {
        m_context->host->message(tr("无法保存监听文件夹，请稍后重试。"), Caption(), IStoreHost::Error);
        return;
    }
    QDialog::accept();
}

// editFolder is a replaceable callback that returns true when the folder was saved. Its default
// runs the settings form as a nested dialog.
CManageWatchedFoldersDlg::CManageWatchedFoldersDlg(LibraryContext* context, QWidget* parent)
    : QDialog(parent), chooseFolder(FolderChooser(UserOf(context), tr("选择监听文件夹"))),
      dataFolder(DataFolderOf(context)), m_context(context),
      m_list(MakeList(this, {tr("目录"), tr("文件类型")})), m_edit(new QPushButton(tr("编辑"), this)),
      m_remove(new QPushButton(tr("删除"), this))
{
    setWindowTitle(tr("管理文件夹监听"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list's members are read each time the callback runs, so values assigned after
    // construction still reach every new form.
    editFolder = [this](int folderId) {
        CWatchedFolderSettingsDlg settings(folderId, m_context, this);
        settings.chooseFolder = chooseFolder;
        settings.pickTags = pickTags;
        settings.dataFolder = dataFolder;
        return RunNested(m_context, settings) == QDialog::Accepted;
    };
    auto* add = new QPushButton(tr("添加"), this);
    auto* close = new QPushButton(tr("关闭"), this);
    connect(add, &QPushButton::clicked, this, &CManageWatchedFoldersDlg::addFolder);
    connect(m_edit, &QPushButton::clicked, this, &CManageWatchedFoldersDlg::editSelected);
    connect(m_remove, &QPushButton::clicked, this, &CManageWatchedFoldersDlg::removeSelected);
    // Close ends the dialog through accept. Every change was already saved by the forms, so there
    // is nothing left to commit.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CManageWatchedFoldersDlg::updateButtons);
    // Double-clicking goes through editSelected, which acts only when exactly one row is selected.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CManageWatchedFoldersDlg::editSelected);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(600, 320);
    m_list->header()->resizeSection(0, 360);
    fill();
}

// Remembers the row position of the first selected item, rebuilds the list, and selects the same
// position, clamped. For example, row 4 becomes row 2 when only 3 rows remain. A position is kept
// rather than an id, so after a removal the next row gets the selection.
void CManageWatchedFoldersDlg::fill()
{
    int selected = 0;
    const QList<QTreeWidgetItem*> chosen = m_list->selectedItems();
    if (!chosen.isEmpty())
        selected = m_list->indexOfTopLevelItem(chosen.first());
    m_list->clear();
    if (m_context && m_context->database) {
        CTWatchedFolder folders(m_context->database);
        if (folders.SelectAll()) {
            while (folders.rowLoaded()) {
                QString types = tr("所有");
                // The extension names are looked up for each folder, but only for folders limited
                // to chosen types.
                if (!folders.AllFileType) {
                    CIDData extensions;
                    CTFExtensions(m_context->database).LoadWatchedFolderExtensions(extensions, folders.id);
                    types = extensions.JoinNames();
                }
                // A paused folder is marked in the path column.
                const QString place = IsPausedWatchFrequency(folders.Frequency)
                                          ? tr("%1（已暂停，编辑并确定后开始监听）").arg(folders.Path)
                                          : folders.Path;
                auto* item = new QTreeWidgetItem(m_list, {place, types});
                item->setData(0, Qt::UserRole, folders.id);
                if (!folders.MoveNext())
                    break;
            }
        }
    }
    // Nothing is selected when the list is empty; updateButtons then disables Edit and Remove.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(qBound(0, selected, m_list->topLevelItemCount() - 1)));
    updateButtons();
}

void CManageWatchedFoldersDlg::updateButtons()
{
    const bool any = !m_list->selectedItems().isEmpty();
    m_edit->setEnabled(any);
    m_remove->setEnabled(any);
}

// Passes -1 for a new folder. After the refill the last row is selected.
void CManageWatchedFoldersDlg::addFolder()
{
    if (!editFolder || !editFolder(-1))
        return;
    fill();
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(m_list->topLevelItemCount() - 1));
}

void CManageWatchedFoldersDlg::editSelected()
{
    const QList<QTreeWidgetItem*> chosen = m_list->selectedItems();
    // Several selected rows, or no callback, do nothing.
    if (chosen.size() != 1 || !editFolder)
        return;
    if (editFolder(chosen.first()->data(0, Qt::UserRole).toInt()))
        fill();
}

// One question covers every selected folder. Each folder is then deleted separately.
void CManageWatchedFoldersDlg::removeSelected()
{
    const QList<QTreeWidgetItem*> chosen = m_list->selectedItems();
    if (chosen.isEmpty() || !m_context || !m_context->database)
        return;
    if (m_context->host->ask(tr("您确定要删除此监视文件夹吗？"), Caption(), IStoreHost::YesNo,
                             IStoreHost::Question) != IStoreHost::Yes)
        return;
    bool removed = false;
    for (const QTreeWidgetItem* item : chosen) {
        CTWatchedFolder folder(m_context->database);
        // The delete comes before the "||", so every folder is attempted even after one succeeds.
        // Failures are not reported; the list is refilled when at least one delete succeeded.
        removed = folder.DeleteByID(item->data(0, Qt::UserRole).toInt()) || removed;
    }
    if (removed)
        fill();
}
