/*
 * Builds a category picker laid out as two list groups in grid columns 0 and 2 with a column of
 * arrow buttons between them, a note spanning all three columns below them, and the button row at
 * the bottom. Only the extra action button is connected: it opens the category management dialog
 * modally.
 */
#include "organise/CategoriesSelectionDlg.h"

#include "organise/ManageCategoriesDlg.h"
#include "ui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CCategoriesSelectionDlg::CCategoriesSelectionDlg(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QGridLayout(this);
    int column = 0;
    for (const QString& title : {tr("可用类别"), tr("选定类别")}) {
        auto* group = new QGroupBox(title, this);
        (new QVBoxLayout(group))->addWidget(new QListWidget(group));
        layout->addWidget(group, 0, column);
        // Steps by two so that column 1 is left free for the arrow buttons.
        column += 2;
    }
    auto* middle = new QVBoxLayout;
    middle->addWidget(new QPushButton(tr(">"), this));
    middle->addWidget(new QPushButton(tr("<"), this));
    layout->addLayout(middle, 0, 1);
    layout->addWidget(new QLabel(tr("不工作"), this), 1, 0, 1, 3);
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    QPushButton* manage = buttons->addButton(tr("管理类别"), QDialogButtonBox::ActionRole);
    connect(manage, &QPushButton::clicked, this, [this] {
        // The management dialog lives on the stack and is gone once exec returns.
        CManageCategoriesDlg dialog(this);
        dialog.exec();
    });
    layout->addWidget(buttons, 2, 0, 1, 3);
}
