/*
 * Tests the smart collection editor. Each rule row holds a field combo, a condition combo filled
 * to suit the field, and a text or date value control. Rows are added with InsertRuleRow and
 * removed with RemoveRuleRow, which take the pressed row counted from 1. LastRow is the index of
 * the last row. SmartCollection returns the rules the dialog stored on OK, and a round trip
 * through the store must rebuild the same SQL as before.
 */
#include "organise/SmartCollectionsDlg.h"
#include "store/tables/SelectBuilder.h"
#include "store/tables/TSmartColl.h"

#include "DialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

class SmartCollectionsDlgTest : public OrganiseTest::Library
{
protected:
    // The rows shown, as "field|condition|value".
    static QStringList shown(CSmartCollectionsDlg& dialog)
    {
        QStringList rows;
        // LastRow is an index, so the loop includes it.
        for (int i = 0; i <= dialog.LastRow; ++i) {
            CSmartCollectionsDlg::RuleRow& r = dialog.row(i);
            // Date fields show their value in the date control instead of the text edit.
            const QString value =
                r.valueControl == r.date ? SmartDateText(r.date->dateTime()) : r.value->text();
            rows << QStringLiteral("%1|%2|%3")
                        .arg(r.field->currentIndex())
                        .arg(r.condition->currentData().toInt())
                        .arg(value);
        }
        return rows;
    }
    static void setRow(CSmartCollectionsDlg& dialog, int index, int field, int code, const QString& value)
    {
        dialog.row(index).field->setCurrentIndex(field);
        // The condition is chosen by its code, not by its position in the combo.
        dialog.SetRuleCondition(index, code);
        dialog.row(index).value->setText(value);
    }
};

TEST_F(SmartCollectionsDlgTest, OkOnANewDialogStoresOneEmptyRule)
{
    // Id -1 opens the editor for a new smart collection.
    CSmartCollectionsDlg dialog(-1, context);
    dialog.accept();
    const CTSmartColl& smart = dialog.SmartCollection();
    EXPECT_EQ(smart.id, -1);
    EXPECT_EQ(smart.Name, QStringLiteral("新建智慧分类"));
    EXPECT_EQ(smart.count, 1);
    EXPECT_EQ(smart.Field[0], 0);
    EXPECT_EQ(smart.Condition[0], 0);
    EXPECT_TRUE(smart.Value[0].isEmpty());
    EXPECT_EQ(smart.LimitToBool, 0);
    EXPECT_TRUE(smart.LimitToStr.isEmpty());
    EXPECT_EQ(smart.LimitToCombo, 0);
    // A new collection matches all rules by default.
    EXPECT_EQ(smart.MatchAll, 1);
}

struct ShiftCase
{
    const char* name;
    int rows;
    bool insert;
    int pressedRow;
    QStringList after;
};

class RowShifting : public SmartCollectionsDlgTest, public testing::WithParamInterface<ShiftCase>
{};

// "+" puts an empty row under the pressed one; "-" removes the pressed row; the rest move.
TEST_P(RowShifting, MovesTheRowsBelow)
{
    const ShiftCase& c = GetParam();
    CSmartCollectionsDlg dialog(-1, context);
    for (int i = 1; i < c.rows; ++i)
        dialog.InsertRuleRow(i);
    for (int i = 0; i < c.rows; ++i)
        setRow(dialog, i, 13, 0, QStringLiteral("v%1").arg(i));
    if (c.insert)
        dialog.InsertRuleRow(c.pressedRow + 1);
    else
        dialog.RemoveRuleRow(c.pressedRow + 1);
    EXPECT_EQ(shown(dialog), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowShifting,
    testing::Values(ShiftCase{"InsertBelowFirst", 2, true, 0, {"13|0|v0", "0|0|", "13|0|v1"}},
                    ShiftCase{"InsertAtEnd", 2, true, 1, {"13|0|v0", "13|0|v1", "0|0|"}},
                    ShiftCase{"RemoveFirst", 3, false, 0, {"13|0|v1", "13|0|v2"}},
                    ShiftCase{"RemoveMiddle", 3, false, 1, {"13|0|v0", "13|0|v2"}},
                    ShiftCase{"RemoveTheOnlyRow", 1, false, 0, {"13|0|v0"}}),
    [](const testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.name); });

TEST_F(SmartCollectionsDlgTest, ButtonsFollowTheRowCount)
{
    CSmartCollectionsDlg dialog(-1, context);
    EXPECT_FALSE(dialog.row(0).remove->isEnabled());
    EXPECT_TRUE(dialog.row(0).add->isEnabled());
    // Twelve inserts stop at ten rows (LastRow 9). At that count every add button is disabled and
    // every remove button enabled.
    for (int i = 0; i < 12; ++i)
        dialog.InsertRuleRow(1);
    EXPECT_EQ(dialog.LastRow, 9);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(dialog.row(i).add->isEnabled());
        EXPECT_TRUE(dialog.row(i).remove->isEnabled());
    }
}

TEST_F(SmartCollectionsDlgTest, ChangingTheFieldReplacesTheConditions)
{
    CSmartCollectionsDlg dialog(-1, context);
    dialog.row(0).field->setCurrentIndex(10);
    // Field 10 offers 大于, 小于 and 在此范围内, with code 20 current.
    dialog.FillConditionCombo(0, -1);
    dialog.ShowValueControl(0);
    QStringList texts;
    for (int i = 0; i < dialog.row(0).condition->count(); ++i)
        texts << dialog.row(0).condition->itemText(i);
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("大于"), QStringLiteral("小于"), QStringLiteral("在此范围内")}));
    EXPECT_EQ(dialog.row(0).condition->currentData().toInt(), 20);
    dialog.row(0).field->setCurrentIndex(3);
    dialog.FillConditionCombo(0, -1);
    dialog.ShowValueControl(0);
    // Field 3 swaps the value control for the date editor.
    EXPECT_EQ(dialog.row(0).valueControl, dialog.row(0).date);
}

// Stored, loaded into the editor, stored again: the same rules, and the same statement.
TEST_F(SmartCollectionsDlgTest, RoundTripThroughTheStoreAndTheStatement)
{
    CTSmartColl smart(&context);
    const QList<std::tuple<int, int, QString>> rules = {{13, 0, QStringLiteral("report")},
                                                        {3, 42, QStringLiteral("2010-05-04 13:02:01")},
                                                        {10, 20, QStringLiteral("25")},
                                                        {12, 3, QStringLiteral("it's")}};
    for (const auto& [field, condition, value] : rules) {
        // count is both the next free slot and the number of rules.
        smart.Field[size_t(smart.count)] = field;
        smart.Condition[size_t(smart.count)] = condition;
        smart.Value[size_t(smart.count)] = value;
        ++smart.count;
    }
    smart.LimitToBool = 1;
    smart.LimitToStr = QStringLiteral("5");
    ASSERT_TRUE(smart.Create(QStringLiteral("rules")));
    CSelectBuilder before;
    CTSmartColl loader(&context);
    // The statement is built from the stored rules before the editor touches them.
    ASSERT_TRUE(BuildSmartCollectionCriteria(loader, smart.id, before));

    CSmartCollectionsDlg dialog(smart.id, context);
    EXPECT_EQ(shown(dialog),
              (QStringList{"13|0|report", "3|42|2010-05-04 13:02:01", "10|20|25", "12|3|it's"}));
    EXPECT_TRUE(dialog.limitCheck()->isChecked());
    EXPECT_EQ(dialog.limitEdit()->text(), QStringLiteral("5"));
    dialog.accept();
    // accept only collects the edits; Update writes them back to the store.
    ASSERT_TRUE(dialog.SmartCollection().Update());

    CSelectBuilder after;
    CTSmartColl reloaded(&context);
    ASSERT_TRUE(BuildSmartCollectionCriteria(reloaded, smart.id, after));
    EXPECT_EQ(after.Build(), before.Build());
    EXPECT_EQ(after.conditions(), before.conditions());
    EXPECT_EQ(after.limits(), before.limits());
    // The date is passed as a bound value, not spliced into the statement text.
    const std::vector<SqlValue> values = BoundSql::join(after.conditions(), QStringLiteral(" ")).values();
    EXPECT_NE(std::find(values.begin(), values.end(), SqlValue(QStringLiteral("2010-05-04 13:02:01"))),
              values.end());
}

TEST_F(SmartCollectionsDlgTest, AnUnreadableDateShowsNow)
{
    // Unreadable text parses to an invalid date, while a well-formed one prints back unchanged.
    EXPECT_FALSE(ParseSmartDate(QStringLiteral("not a date")).isValid());
    EXPECT_EQ(SmartDateText(ParseSmartDate(QStringLiteral("2010-05-04 13:02:01"))),
              QStringLiteral("2010-05-04 13:02:01"));
}

} // namespace
