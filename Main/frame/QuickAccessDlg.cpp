/*
 * Lets the user tick which commands go on the quick-access toolbar and returns the ticked ids in a
 * stable order. The constructor lists every command as a checkable row that carries its id in
 * Qt::UserRole. A row starts ticked when its id is in the starting selection, and that selection
 * is kept as the reference order. chosen() reads the ticks back and sorts them by that reference
 * order. reset() replaces the reference order and the ticks together, so a later chosen() follows
 * the order of the defaults.
 */
#include "frame/QuickAccessDlg.h"

#include "frame/ProgramIcons.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

QuickAccessDlg::QuickAccessDlg(const QList<Command>& commands, const QList<int>& chosen, QWidget* parent)
    : QDialog(parent), m_order(chosen)
{
    setWindowTitle(tr("自定义快速访问工具栏"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("选择显示在快速访问工具栏中的命令:"), this));
    m_list = new QListWidget(this);
    for (const Command& command : commands) {
        auto* item = new QListWidgetItem(ProgramIcons::forCommand(command.first), command.second, m_list);
        item->setData(Qt::UserRole, command.first);
        // Without ItemIsSelectable the rows take no selection, and only their check boxes change.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(chosen.contains(command.first) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(360, 480);
}

QList<int> QuickAccessDlg::chosen() const
{
    QList<int> checked;
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem* item = m_list->item(i);
        if (item->checkState() == Qt::Checked)
            checked.append(item->data(Qt::UserRole).toInt());
    }
    QList<int> ids;
    // Ids that are in the reference order come first, in that order. For example, with order [5,
    // 2] and rows 2, 5, 7 all ticked, checked is [2, 5, 7] and this loop gives [5, 2].
    for (int id : m_order) {
        if (checked.contains(id))
            ids.append(id);
    }
    // Newly ticked ids follow in list order, so the example ends as [5, 2, 7]. The contains check
    // keeps each id once.
    for (int id : checked) {
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

void QuickAccessDlg::setChecked(int id, bool checked)
{
    // Every row with that id is set, so a command listed twice changes together. An id with no row
    // changes nothing.
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        if (item->data(Qt::UserRole).toInt() == id)
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void QuickAccessDlg::reset(const QList<int>& defaults)
{
    // Replacing the order as well as the ticks makes chosen() return the defaults in their own
    // order, not in the old toolbar's order.
    m_order = defaults;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        item->setCheckState(defaults.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked
                                                                                : Qt::Unchecked);
    }
}
