/*
 * Keeps one library's tag names in a sorted, multi-select list whose item data marks where each
 * name came from: a stored tag's positive id, kNewItem for New, or kImportedItem for Import. New,
 * Import and Edit change only the list, while Delete removes stored tags from the database at
 * once. accept then renames stored tags whose text changed and adds every remaining name.
 * updateButtons runs after each change, so Edit needs exactly one selected item and Delete at
 * least one.
 */
#include "organise/ManageTagsDlg.h"

#include "organise/AddMultipleTagsDlg.h"
#include "organise/AddTagsDlg.h"
#include "organise/TagsEditTagDlg.h"
#include "store/tables/IDData.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/OrganiseEdits.h"
#include "store/tables/TTags.h"
#include "transfer/TagListFile.h"
#include "ui/DialogButtons.h"
#include "ui/NameOrderItems.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char kFilter[] = QT_TRANSLATE_NOOP("CManageTagsDlg", "Comma Delimited ( *.csv) (*.csv)");

} // namespace

// Only the CR LF pair splits, so a lone LF stays inside a name. A trailing pair leaves an empty
// last piece: a CR LF b CR LF gives a, b and an empty string, which addPendingNames then skips as
// blank.
QStringList SplitAtLineBreaks(const QString& text)
{
    return text.split(QStringLiteral("\r\n"));
}

CManageTagsDlg::CManageTagsDlg(LibraryContext& context, DialogSeams& seams, QWidget* parent)
    : QDialog(parent), m_context(context), m_seams(seams), m_list(new QListWidget(this))
{
    setWindowTitle(tr("管理标签"));
    m_list->setSortingEnabled(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* add = new QPushButton(tr("新增"), this);
    m_edit = new QPushButton(tr("编辑"), this);
    m_delete = new QPushButton(tr("删除"), this);
    auto* import = new QPushButton(tr("导入..."), this);
    auto* exportButton = new QPushButton(tr("导出..."), this);
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);

    auto* side = new QVBoxLayout;
    for (QPushButton* button : {add, m_edit, m_delete, import, exportButton})
        side->addWidget(button);
    side->addStretch();
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_list, 0, 0);
    layout->addLayout(side, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);

    connect(add, &QPushButton::clicked, this, &CManageTagsDlg::onNew);
    connect(m_edit, &QPushButton::clicked, this, &CManageTagsDlg::onEdit);
    connect(m_delete, &QPushButton::clicked, this, &CManageTagsDlg::onDelete);
    connect(import, &QPushButton::clicked, this, &CManageTagsDlg::onImport);
    connect(exportButton, &QPushButton::clicked, this, &CManageTagsDlg::onExport);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CManageTagsDlg::updateButtons);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CManageTagsDlg::onEdit);

    // Each stored tag becomes an item carrying its id, which accept and onDelete later use to find
    // the tag in the database.
    CIDData tags;
    CTTags(m_context.database).GetAllTags(tags);
    for (int i = 0; i < tags.Count(); ++i) {
        auto* item = new NameListItem(tags.names[i]);
        item->setData(Qt::UserRole, tags.ids[i]);
        m_list->addItem(item);
    }
    updateButtons();
}

void CManageTagsDlg::updateButtons()
{
    const qsizetype selected = m_list->selectedItems().size();
    m_edit->setEnabled(selected == 1);
    m_delete->setEnabled(selected >= 1);
}

bool CManageTagsDlg::isListed(const QString& name, const QListWidgetItem* except) const
{
    // Compares case-insensitively, so Tag and tag clash. except lets Edit keep an item's own name
    // without a clash.
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem* item = m_list->item(i);
        if (item != except && item->text().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList CManageTagsDlg::names() const
{
    QStringList all;
    for (int i = 0; i < m_list->count(); ++i)
        all << m_list->item(i)->text();
    return all;
}

bool CManageTagsDlg::addPendingNames(const QStringList& candidates, int itemData, bool select)
{
    bool added = false;
    for (const QString& name : candidates) {
        // Items are added as the loop goes, so duplicates inside one batch are caught too: a and A
        // in one list add only a.
        if (name.trimmed().isEmpty() || isListed(name))
            continue;
        auto* item = new NameListItem(name);
        item->setData(Qt::UserRole, itemData);
        m_list->addItem(item);
        item->setSelected(select);
        added = true;
    }
    return added;
}

void CManageTagsDlg::onNew()
{
    CAddTagsDlg single(this);
    if (m_seams.user->run(single) != QDialog::Accepted)
        return;
    // Cleared first so that, with select set, only the names of this New end up selected.
    m_list->clearSelection();
    QStringList candidates;
    if (single.AddMultiple == 0) {
        // LastNewText is set even when every name turns out blank or already listed.
        LastNewText = single.Text;
        candidates << single.Text;
    } else {
        CAddMultipleTagsDlg several(this);
        if (m_seams.user->run(several) != QDialog::Accepted)
            return;
        LastNewText = several.Text;
        candidates = SplitAtLineBreaks(several.Text);
    }
    addPendingNames(candidates, kNewItem, true);
    updateButtons();
}

void CManageTagsDlg::onEdit()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.size() != 1)
        return;
    QListWidgetItem* item = selected.first();
    QString name = item->text();
    CTagsEditTagDlg dialog(name, this);
    if (m_seams.user->run(dialog) != QDialog::Accepted)
        return;
    // The same tests as a new name: a blank or a listed name would make two tags one or none.
    if (name.trimmed().isEmpty()) {
        m_seams.user->message(tr("标签名称不能为空"), QString(), IStoreHost::Error);
        return;
    }
    if (isListed(name, item)) {
        m_seams.user->message(tr("标签 %1 已经存在").arg(name), QString(), IStoreHost::Error);
        return;
    }
    // The id travels to the replacement item, so accept still matches it to its stored tag and
    // renames it.
    const QVariant data = item->data(Qt::UserRole);
    delete m_list->takeItem(m_list->row(item));
    auto* edited = new NameListItem(name);
    edited->setData(Qt::UserRole, data);
    m_list->addItem(edited);
    updateButtons();
}

void CManageTagsDlg::onDelete()
{
    QList<int> rows;
    for (QListWidgetItem* item : m_list->selectedItems())
        rows << m_list->row(item);
    if (rows.isEmpty())
        return;
    if (m_seams.user->ask(tr("您确定要删除此标签吗？"), QString(), IStoreHost::YesNo, IStoreHost::Question) !=
        IStoreHost::Yes)
        return;
    // Rows are taken from the bottom up, so removing one never shifts a row still to be taken.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    const int highest = rows.first();
    for (int row : std::as_const(rows)) {
        QListWidgetItem* item = m_list->item(row);
        const int id = item->data(Qt::UserRole).toInt();
        // A stored tag goes with its links; a pending name only leaves the list.
        if (id > 0 && !DeleteTagByID(m_context.database, id))
            continue;
        // Reached only for a pending name or a stored tag whose database delete succeeded; a
        // failed delete leaves its item in place.
        delete m_list->takeItem(row);
    }
    m_list->clearSelection();
    // Selects the item that followed the highest deleted row: deleting rows 5, 3 and 2 gives 5 + 1
    // - 3 = 3, and an index past the end falls back to the last row.
    const int next = highest + 1 - int(rows.size());
    if (m_list->count() > 0) {
        QListWidgetItem* item = m_list->item(next < m_list->count() ? next : m_list->count() - 1);
        item->setSelected(true);
        m_list->setCurrentItem(item, QItemSelectionModel::Select);
    }
    updateButtons();
}

void CManageTagsDlg::onImport()
{
    const QString path = m_seams.user->openFileName(this, tr("导入..."), tr(kFilter));
    if (path.isEmpty())
        return;
    QStringList read;
    QString error;
    if (!ReadTagListFile(path, read, error)) {
        m_seams.user->message(error, QString(), IStoreHost::Error);
        return;
    }
    // Imported names stay unselected, unlike those from New.
    addPendingNames(read, kImportedItem, false);
    updateButtons();
}

void CManageTagsDlg::onExport()
{
    QString path = m_seams.user->saveFileName(this, tr("导出..."), tr(kFilter));
    if (path.isEmpty())
        return;
    QString error;
    // Writes the list's names in list order, pending ones included.
    if (!WriteTagListFile(path, names(), error, m_context.database))
        m_seams.user->message(error, QString(), IStoreHost::Error);
    updateButtons();
}

void CManageTagsDlg::accept()
{
    // Reloaded here rather than kept from the constructor, so tags deleted through onDelete are
    // not among them.
    CIDData stored;
    CTTags tags(m_context.database);
    tags.GetAllTags(stored);
    for (int i = 0; i < stored.Count(); ++i) {
        // Each matched item is removed from the list, so names() afterwards returns only names
        // with no stored match. For example, stored tags 1 A and 2 B with items A2 (1), B (2) and
        // C (-1) rename tag 1 to A2, leave B alone, and pass only C to FindOrAdd.
        for (int row = m_list->count() - 1; row >= 0; --row) {
            QListWidgetItem* item = m_list->item(row);
            if (item->data(Qt::UserRole).toInt() != stored.ids[i])
                continue;
            if (item->text() != stored.names[i]) {
                tags.id = stored.ids[i];
                tags.Name = item->text();
                tags.Rename();
            }
            delete m_list->takeItem(row);
            break;
        }
    }
    for (const QString& name : names())
        tags.FindOrAdd(name);
    QDialog::accept();
}
