/*
 * Builds a fixed layout of a list, five side buttons, a label and an OK/Cancel box with its own OK
 * text. No signals are connected here, and neither the list nor the side buttons are kept in
 * members, so nothing reads or stores anything.
 */
#include "organise/ManageCategoriesDlg.h"

#include "ui/DialogButtons.h"
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CManageCategoriesDlg::CManageCategoriesDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("管理类别"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QListWidget(this), 0, 0);
    auto* side = new QVBoxLayout;
    for (const QString& text : {tr("添加"), tr("编辑"), tr("删除"), tr("导入"), tr("导出")})
        side->addWidget(new QPushButton(text, this));
    side->addStretch();
    layout->addLayout(side, 0, 1);
    layout->addWidget(new QLabel(tr("不工作"), this), 1, 0, 1, 2);
    QDialogButtonBox* buttons = MakeOkCancelButtons(this, tr("确认"));
    layout->addWidget(buttons, 2, 0, 1, 2);
}
