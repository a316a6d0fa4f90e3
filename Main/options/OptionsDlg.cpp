/*
 * An options dialog with a tree of six page titles beside a stacked widget of the matching pages;
 * choosing a tree item shows the page at the same index. OK saves every page, reports each failed
 * page's error through the user hook when one is given, and then closes; Cancel only rejects.
 */
#include "options/OptionsDlg.h"

#include "store/host/UserInteraction.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

COptionsDlg::COptionsDlg(const OptionsHooks& hooks, QWidget* parent) : QDialog(parent), m_user(hooks.user)
{
    setWindowTitle(tr("选项"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tree1105"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    // The width of 14 'M' characters, so the tree scales with the font.
    m_tree->setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 14);
    m_stack = new QStackedWidget(this);

    // m_pages and titles are paired by index, and the stack and the tree are filled in the same
    // order, so a new page needs its title at the same position.
    m_pages = {new COptionsGeneralDlg(hooks), new COptionsCheckForUpdatesDlg, new COptionsInterfaceDlg(hooks),
               new COptionsUnsortedFilterDlg, new COptionsPropertiesDlg,      new COptionsPDFDlg(hooks)};
    const QStringList titles = {tr("通用"), tr("检查更新"), tr("界面"), tr("设置属性不完整分类"),
                                tr("导入"), tr("PDF 选项")};
    for (int i = 0; i < m_pages.size(); ++i) {
        m_stack->addWidget(m_pages.at(i));
        m_tree->addTopLevelItem(new QTreeWidgetItem(QStringList{titles.at(i)}));
    }
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            m_stack->setCurrentIndex(m_tree->indexOfTopLevelItem(item));
    });

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("确认"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("button1"));
    buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("button2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COptionsDlg::reject);

    auto* body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addWidget(m_stack, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);

    // Called after the connect, so the stack follows the first selection.
    selectPage(0);
    m_tree->setFocus();
}

void COptionsDlg::selectPage(int index)
{
    if (QTreeWidgetItem* item = m_tree->topLevelItem(index))
        m_tree->setCurrentItem(item);
}

bool COptionsDlg::SaveAll()
{
    bool all = true;
    for (OptionsPage* page : m_pages) {
        // Every page is saved even after one fails, unlike CTWKTabCtrl::SaveAllPages, which stops
        // at the first refusal.
        if (page->SaveOptions())
            continue;
        all = false;
        if (m_user)
            m_user->message(page->saveError(), windowTitle(), IUserInteraction::Error, this);
    }
    return all;
}

void COptionsDlg::accept()
{
    // The result is not checked: the dialog is accepted after any failures have been shown.
    SaveAll();
    QDialog::accept();
}
