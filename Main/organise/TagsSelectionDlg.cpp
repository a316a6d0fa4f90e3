/*
 * Lets the user move tags between an available list and a chosen list, and each item keeps its tag
 * id under Qt::UserRole. Construction builds both lists, fills the available list from the
 * database and moves the selection's ids into the chosen list. The manage button runs the tag
 * manager and then refills from the database while keeping the current choice. It also prunes
 * deleted tags from the caller's selection. OK writes the chosen list back into the selection.
 * TagsSelectionPicker wraps the dialog as a callback for other dialogs.
 */
#include "organise/TagsSelectionDlg.h"

#include "organise/ManageTagsDlg.h"
#include "store/tables/IDData.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TTags.h"
#include "ui/DialogButtons.h"
#include "ui/NameOrderItems.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each list is sorted and allows multiple selection, and sits in a titled group in grid row 0.
// Columns 0 and 2 hold the lists, and column 1 holds the arrow buttons.
QListWidget* makeList(const QString& title, QWidget* parent, QGridLayout* layout, int column)
{
    auto* group = new QGroupBox(title, parent);
    auto* list = new QListWidget(group);
    list->setSortingEnabled(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    (new QVBoxLayout(group))->addWidget(list);
    layout->addWidget(group, 0, column);
    return list;
}

// Scans from the last row upward and takes out the first item with this id. It returns null when
// no item matches, so ids without a tag in the database are skipped.
QListWidgetItem* takeById(QListWidget* list, int id)
{
    for (int row = list->count() - 1; row >= 0; --row) {
        if (list->item(row)->data(Qt::UserRole).toInt() == id)
            return list->takeItem(row);
    }
    return nullptr;
}

} // namespace

CTagsSelectionDlg::CTagsSelectionDlg(CIDData* selection, LibraryContext& context, DialogSeams& seams,
                                     QWidget* parent)
    : QDialog(parent), m_selection(selection), m_context(context), m_seams(seams)
{
    setWindowTitle(tr("选择标签"));
    auto* layout = new QGridLayout(this);
    m_available = makeList(tr("可用标签"), this, layout, 0);
    m_chosen = makeList(tr("已选择标签"), this, layout, 2);
    auto* toChosen = new QPushButton(tr(">"), this);
    auto* toAvailable = new QPushButton(tr("<"), this);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(toChosen);
    middle->addWidget(toAvailable);
    middle->addStretch();
    layout->addLayout(middle, 0, 1);
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    QPushButton* manage = buttons->addButton(tr("管理标签"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons, 1, 0, 1, 3);

    connect(toChosen, &QPushButton::clicked, this, &CTagsSelectionDlg::moveToChosen);
    connect(toAvailable, &QPushButton::clicked, this, &CTagsSelectionDlg::moveToAvailable);
    connect(m_available, &QListWidget::itemDoubleClicked, this, &CTagsSelectionDlg::moveToChosen);
    connect(m_chosen, &QListWidget::itemDoubleClicked, this, &CTagsSelectionDlg::moveToAvailable);
    connect(manage, &QPushButton::clicked, this, &CTagsSelectionDlg::onManageTags);
    Fill(false);
}

void CTagsSelectionDlg::Fill(bool reload)
{
    // Every tag starts out as available, and the chosen list gets its items only by taking them
    // out of here, so no tag is ever in both lists.
    m_available->clear();
    CIDData tags;
    CTTags(m_context.database).GetAllTags(tags);
    for (int i = 0; i < tags.Count(); ++i) {
        auto* item = new NameListItem(tags.names[i]);
        item->setData(Qt::UserRole, tags.ids[i]);
        m_available->addItem(item);
    }
    QList<int> wanted;
    if (reload) {
        // With reload, the current choice is kept. Ids whose tag was deleted are not found by
        // takeById below and drop out.
        for (int row = 0; row < m_chosen->count(); ++row)
            wanted.prepend(m_chosen->item(row)->data(Qt::UserRole).toInt());
    } else if (m_selection) {
        wanted = m_selection->ids;
    } else {
        // Without a selection to preselect, the chosen list is left as it is, which is empty at
        // construction.
        return;
    }
    m_chosen->clear();
    for (int id : std::as_const(wanted)) {
        if (QListWidgetItem* item = takeById(m_available, id))
            m_chosen->addItem(item);
    }
}

void CTagsSelectionDlg::move(QListWidget* from, QListWidget* to)
{
    QList<int> rows;
    for (QListWidgetItem* item : from->selectedItems())
        rows << from->row(item);
    if (rows.isEmpty())
        return;
    to->clearSelection();
    // Rows are taken from the highest down, so each take leaves the lower rows still to be taken
    // in their places.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : std::as_const(rows)) {
        QListWidgetItem* item = from->takeItem(row);
        to->addItem(item);
        item->setSelected(true);
    }
    from->clearSelection();
    // The highest moved row plus one, minus the count, gives the row that follows the block once
    // the block is gone. For example, moving rows 2–4 out of six items gives 4 + 1 − 3 = 2. Past
    // the end, the last item is selected instead.
    const int next = rows.first() + 1 - int(rows.size());
    if (from->count() > 0)
        from->item(next < from->count() ? next : from->count() - 1)->setSelected(true);
}

void CTagsSelectionDlg::moveToChosen()
{
    move(m_available, m_chosen);
}

void CTagsSelectionDlg::moveToAvailable()
{
    move(m_chosen, m_available);
}

void CTagsSelectionDlg::onManageTags()
{
    CManageTagsDlg manage(m_context, m_seams, this);
    // The manager is run through the seams rather than exec, so its result is read from the seams'
    // runner.
    const bool accepted = m_seams.user->run(manage) == QDialog::Accepted;
    // Deletions are stored at once, also when the manager is cancelled: deleted tags leave the
    // lists and the caller's selection, which would otherwise link them to files.
    Fill(true);
    if (m_selection)
        dropDeleted(*m_selection);
    if (!accepted)
        return;
    m_available->clearSelection();
    // After OK, every available tag whose text matches a non-empty piece of the manager's
    // LastNewText, ignoring case, is selected.
    for (const QString& piece : SplitAtLineBreaks(manage.LastNewText)) {
        if (piece.isEmpty())
            continue;
        for (int row = 0; row < m_available->count(); ++row) {
            if (m_available->item(row)->text().compare(piece, Qt::CaseInsensitive) == 0)
                m_available->item(row)->setSelected(true);
        }
    }
}

void CTagsSelectionDlg::dropDeleted(CIDData& tags) const
{
    // Called after Fill(true), so the two lists together hold exactly the tags that still exist.
    QSet<int> listed;
    for (const QListWidget* list : {m_available, m_chosen}) {
        for (int row = 0; row < list->count(); ++row)
            listed.insert(list->item(row)->data(Qt::UserRole).toInt());
    }
    // Rebuilt in the selection's own order, and names are kept as the selection had them.
    CIDData kept;
    for (int i = 0; i < tags.Count(); ++i) {
        if (listed.contains(tags.ids[i]))
            kept.Add(tags.ids[i], tags.names[i]);
    }
    tags = kept;
}

void CTagsSelectionDlg::accept()
{
    if (m_selection) {
        m_selection->Clear();
        // The selection is cleared and refilled from the chosen list, bottom row first. A null
        // selection means OK only closes the dialog.
        for (int row = m_chosen->count() - 1; row >= 0; --row)
            m_selection->Add(m_chosen->item(row)->data(Qt::UserRole).toInt(), m_chosen->item(row)->text());
    }
    QDialog::accept();
}

TagPicker TagsSelectionPicker(LibraryContext& context, std::shared_ptr<DialogSeams> seams)
{
    // The context is captured by reference and must outlive the picker. The seams are shared, so
    // the picker keeps them alive. The callback returns true only when the dialog was accepted.
    return [&context, seams = std::move(seams)](QWidget* parent, CIDData& tags) {
        CTagsSelectionDlg dialog(&tags, context, *seams, parent);
        return seams->user->run(dialog) == QDialog::Accepted;
    };
}
