/*
 * Tests the collection picker combo box and the ribbon search edit. giveLibrary installs callbacks
 * that return the child collections of a parent id and the list of smart collections.
 * FillCollectionsCombo is then called with the data of the item to select and a mask of the parts
 * to show. rows flattens each item into "text|image|indent|data" so a whole fill can be compared
 * at once. Two tests open a real library database in a temporary folder and check that the combo
 * and LoadCollectionChoices list its collections in the same order.
 */
#include "QtPrinters.h"
#include "command/CommandIds.h"
#include "command/CommandRouter.h"
#include "frame/CollectionsComboBox.h"
#include "frame/RibbonFindEdit.h"

#include "StoreTestSql.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/LibraryContext.h"
#include "ui/CollectionChoices.h"

#include <QTemporaryDir>

#include <QTest>

#include <gtest/gtest.h>

namespace {

// A library with "工作" (1) holding "合同" (5) holding "2024" (7), "通用" (2), and two smart
// collections 3 and 5.
void giveLibrary(CCollectionsComboBox& combo)
{
    // Parent -1 asks for the top level. Ids with no entry get an empty list, so the recursion
    // stops at 7.
    combo.setChildCollections([](int parent) -> QList<CCollectionsComboBox::Entry> {
        switch (parent) {
        case -1:
            return {{1, "工作"}, {2, "通用"}};
        case 1:
            return {{5, "合同"}};
        case 5:
            return {{7, "2024"}};
        default:
            return {};
        }
    });
    // Smart id 5 is the same number as collection 合同. They stay apart because their item data
    // differs: 0x10005 for the smart collection against 6 for the collection.
    combo.setSmartCollections([] { return QList<CCollectionsComboBox::Entry>{{3, "大文件"}, {5, "近期"}}; });
}

QStringList rows(const CCollectionsComboBox& combo)
{
    QStringList list;
    // The data is printed in hex so the 0x30000, 0x40000 and 0x10000 groups can be read directly.
    // The prompt's -1 still prints as "-1".
    for (int i = 0; i < combo.count(); ++i)
        list << QStringLiteral("%1|%2|%3|%4")
                    .arg(combo.itemText(i))
                    .arg(combo.itemImage(i))
                    .arg(combo.itemIndent(i))
                    .arg(combo.itemDataAt(i), 0, 16);
    return list;
}

TEST(CollectionsComboTest, FillsEveryPartWithTheTreesItemData)
{
    CCollectionsComboBox combo;
    giveLibrary(combo);
    // 0x10005 is the smart collection 近期, so that row must end up current. In the expected rows,
    // collection ids appear as id + 1 (1→2, 5→6, 7→8, 2→3) and indents step by 2 per level (1, 3,
    // 5).
    combo.FillCollectionsCombo(0x10005, 0xFF);
    EXPECT_EQ(rows(combo), (QStringList{
                               "默认库|0|0|0",
                               "所有|3|1|30001",
                               "文档|5|1|30002",
                               "电子表格|6|1|30004",
                               "演示文稿|7|1|30003",
                               "图片|8|1|30005",
                               "视频|9|1|30006",
                               "其它|10|1|30007",
                               "工作|14|1|2",
                               "合同|14|3|6",
                               "2024|14|5|8",
                               "通用|14|1|3",
                               "分类|1|0|0",
                               "属性不完整|11|1|40001",
                               "上一次修改|12|1|40002",
                               "最后添加|13|1|40003",
                               "大文件|4|1|10003",
                               "近期|4|1|10005",
                               "请选择分类名称|-1|0|-1",
                           }));
    EXPECT_EQ(combo.currentText(), QStringLiteral("近期"));
    // The last row is the prompt, drawn in italic.
    EXPECT_TRUE(combo.itemFlags(combo.count() - 1) & CIconComboBox::Italic);
}

TEST(CollectionsComboTest, CollectionsOnlyAndSelections)
{
    CCollectionsComboBox combo;
    giveLibrary(combo);
    // The tree alone gives four rows: 工作, 合同, 2024 and 通用, with no root row. Data 0x999 matches
    // none of them.
    combo.FillCollectionsCombo(0x999, CCollectionsComboBox::CollectionTree);
    EXPECT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.findText(QStringLiteral("默认库")), -1);
    // No item carries the data: the first is selected.
    EXPECT_EQ(combo.currentIndex(), 0);

    CCollectionsComboBox prompt;
    giveLibrary(prompt);
    // Data -1 matches the prompt row, so the prompt becomes current.
    prompt.FillCollectionsCombo(-1, 0xFF);
    EXPECT_EQ(prompt.currentText(), QStringLiteral("请选择分类名称"));

    CCollectionsComboBox filled;
    // With no collection callbacks installed, this fill produces no rows at all.
    filled.setFilled(1);
    filled.FillCollectionsCombo(0, 0xFF);
    EXPECT_EQ(filled.count(), 0);

    CCollectionsComboBox rootOnly;
    rootOnly.setFilled(2);
    // With RootAndGroups and no callbacks, only the root row with data 0 is left.
    rootOnly.FillCollectionsCombo(0, CCollectionsComboBox::RootAndGroups);
    EXPECT_EQ(rows(rootOnly), QStringList{"默认库|0|0|0"});
}

TEST(CollectionsComboTest, ReadsANewLibrarysCollections)
{
    QTemporaryDir home;
    // Data the library keeps under the XDG data folder goes into the temporary folder, not the
    // user's.
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    CLibraryDatabase database;
    // Opening a path that does not exist yet gives a new library with its starting collections.
    ASSERT_TRUE(database.Open(home.filePath("Projects.twk")));
    LibraryContext context;
    context.database = &database;
    context.libraryPath = home.filePath("Projects.twk");

    CCollectionsComboBox combo;
    combo.setLibraryContext(&context);
    combo.FillCollectionsCombo(0, CCollectionsComboBox::CollectionTree);
    // A new library has its four top-level collections.
    QStringList names;
    for (int i = 0; i < combo.count(); ++i) {
        names << combo.itemText(i);
        EXPECT_GT(combo.itemDataAt(i), 0);
        EXPECT_EQ(combo.itemIndent(i), 1);
    }
    // Compared as a set because the order is checked by the next test.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()), (QSet<QString>{"通用", "工作", "财务", "个人"}));
    database.Close();
}

TEST(CollectionsComboTest, ThePickersListCollectionsByNameAsTheTreeDoes)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    CLibraryDatabase database;
    ASSERT_TRUE(database.Open(home.filePath("Projects.twk")));
    // A Latin-named top-level collection (parent -1), added so the Latin-before-Han order can be
    // seen.
    StoreTest::Execute(database, "insert into Collections (Name, idParentCollection) values ('projR', -1);");
    LibraryContext context;
    context.database = &database;
    context.libraryPath = home.filePath("Projects.twk");
    // Latin before Han, Han by pinyin: cai, ge, gong, tong.
    const QStringList byName{"projR", "财务", "个人", "工作", "通用"};

    // The search dialog's and the export dialog's picker.
    CCollectionsComboBox combo;
    combo.setLibraryContext(&context);
    combo.FillCollectionsCombo(0, CCollectionsComboBox::CollectionTree);
    QStringList listed;
    for (int i = 0; i < combo.count(); ++i)
        listed << combo.itemText(i);
    EXPECT_EQ(listed, byName);
    // The import dialog's.
    listed.clear();
    // The import dialog's loader must give the same order as the combo.
    for (const CollectionChoice& choice : LoadCollectionChoices(&context))
        listed << choice.text;
    EXPECT_EQ(listed, byName);
    database.Close();
}

TEST(RibbonFindEditTest, ClickSelectsTheWholeText)
{
    CommandRouter router;
    CRibbonFindEdit edit(router, Cmd::SearchBox);
    edit.setText(QStringLiteral("查找标题..."));
    edit.show();
    // Clicks 5 pixels from the left edge at mid height. A single click must select all the text,
    // not just place the caret.
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(5, edit.height() / 2));
    EXPECT_EQ(edit.selectedText(), QStringLiteral("查找标题..."));
}

} // namespace
