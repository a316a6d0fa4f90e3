/*
 * Edits one smart collection's rules in a fixed pool of kRows rule rows, of which rows 0 to
 * LastRow are shown. Each row pairs a field combo, a condition combo whose item data is the stored
 * condition code, and a value shown either as text or as a date, depending on the field's kind.
 * Adding or removing a row shifts contents by copying rows one by one rather than moving widgets.
 * The constructor loads the collection named by SmartCollectionId into the rows. accept copies the
 * rows back into the in-memory record and closes without storing it.
 */
#include "organise/SmartCollectionsDlg.h"

#include "store/tables/LibraryContext.h"
#include "store/tables/TSmartColl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Order matters: a field's index here is what the record stores and what KindOfField tests.
const char* const kFields[] = {
    QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "作者"),
    QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "类别"),
    QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "备注"),
    QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "添加时间"),
    QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "创建时间"),
    QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "修改时间"),
    QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "文件类型"),
    QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "上次打开时间"),
    QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "文件名称"),
    QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "路径"),
    QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "大小"),
    QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "主题"),
    QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "标签"),
    QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "标题"),
};

struct ConditionItem
{
    const char* text;
    int code;
};

// Condition codes fall in bands: text from 0, size from 20 and date from 40. Each code minus its
// band start equals its item index, which SetRuleCondition relies on.
const ConditionItem kTextConditions[] = {
    {QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "包含"), 0},
    {QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "不包含"), 1},
    {QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "是"), 2},
    {QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "不是"), 3},
    {QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "以...开始"), 4},
    {QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "以...结束"), 5},
};
const ConditionItem kSizeConditions[] = {
    {QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "大于"), 20},
    {QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "小于"), 21},
    {QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "在此范围内"), 22},
};
const ConditionItem kDateConditions[] = {
    {QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "是"), 40},
    {QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "不是"), 41},
    {QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "在此之后"), 42},
    {QT_TRANSLATE_NOOP("CSmartCollectionsDlg", "在此之前"), 43},
};

// Used for display, for saving, and as the first format tried when loading, so saved dates read
// back exactly.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

QString SmartDateText(const QDateTime& value)
{
    // An invalid date is saved as this fixed text, which ParseSmartDate can't read, so loading
    // shows the current time instead.
    if (!value.isValid())
        return QStringLiteral("-1--1--1 -1:-1:-1");
    return value.toString(kDateFormat);
}

QDateTime ParseSmartDate(const QString& text)
{
    // Tries zero-padded date and time, then unpadded, then date only, which gives midnight. The
    // text is trimmed first.
    for (const QString& format :
         {kDateFormat, QStringLiteral("yyyy-M-d H:m:s"), QStringLiteral("yyyy-M-d")}) {
        const QDateTime parsed = QDateTime::fromString(text.trimmed(), format);
        if (parsed.isValid())
            return parsed;
    }
    return QDateTime();
}

CSmartCollectionsDlg::Kind CSmartCollectionsDlg::KindOfField(int field)
{
    // Fields 3, 4, 5 and 7 of kFields are dates and 10 is the size. Any other index, including -1
    // for no selection, is text.
    switch (field) {
    case 3:
    case 4:
    case 5:
    case 7:
        return DateRule;
    case 10:
        return SizeRule;
    default:
        return TextRule;
    }
}

CSmartCollectionsDlg::CSmartCollectionsDlg(int smartCollectionId, LibraryContext& context, QWidget* parent)
    : QDialog(parent), SmartCollectionId(smartCollectionId), m_context(context),
      m_smartCollection(std::make_unique<CTSmartColl>(&context))
{
    setWindowTitle(tr("创建智能分类"));
    auto* layout = new QVBoxLayout(this);
    m_matchAll = new QCheckBox(tr("匹配以下规则:"), this);
    m_matchAll->setChecked(true);
    // The match-all box is hidden and checked, so unless a loaded record unchecks it, every save
    // gets MatchAll 1.
    m_matchAll->hide();
    layout->addWidget(m_matchAll);
    m_grid = new QGridLayout;
    layout->addLayout(m_grid);
    for (int i = 0; i < kRows; ++i) {
        RuleRow& r = m_rows[size_t(i)];
        r.field = new QComboBox(this);
        r.condition = new QComboBox(this);
        r.value = new QLineEdit(this);
        r.date = new QDateTimeEdit(QDateTime::currentDateTime(), this);
        r.date->setDisplayFormat(kDateFormat);
        r.date->hide();
        r.unit = new QLabel(tr("MB"), this);
        r.unit->hide();
        r.remove = new QPushButton(tr("-"), this);
        r.add = new QPushButton(tr("+"), this);
        r.valueControl = r.value;
        m_grid->addWidget(r.field, i, 0);
        m_grid->addWidget(r.condition, i, 1);
        m_grid->addWidget(r.value, i, 2);
        // Text and date share one cell, and only the one valueControl names is shown.
        m_grid->addWidget(r.date, i, 2);
        m_grid->addWidget(r.unit, i, 3);
        m_grid->addWidget(r.remove, i, 4);
        m_grid->addWidget(r.add, i, 5);
        // activated fires only on user picks, so code that calls setCurrentIndex refills the
        // conditions itself, as the load and copy code does.
        connect(r.field, &QComboBox::activated, this, [this, i] {
            FillConditionCombo(i, -1);
            ShowValueControl(i);
        });
        // Add inserts right after row i. Remove passes i + 1 because RemoveRuleRow takes a
        // one-based position.
        connect(r.add, &QPushButton::clicked, this, [this, i] { InsertRuleRow(i + 1); });
        connect(r.remove, &QPushButton::clicked, this, [this, i] { RemoveRuleRow(i + 1); });
        setRowVisible(i, i == 0);
    }
    auto* bottom = new QHBoxLayout;
    m_limitCheck = new QCheckBox(tr("仅限于:"), this);
    m_limitEdit = new QLineEdit(this);
    m_limitCombo = new QComboBox(this);
    m_limitCombo->addItem(tr("行"));
    auto* ok = new QPushButton(tr("确定"), this);
    auto* cancel = new QPushButton(tr("取消"), this);
    bottom->addWidget(m_limitCheck);
    bottom->addWidget(m_limitEdit);
    bottom->addWidget(m_limitCombo);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    connect(ok, &QPushButton::clicked, this, &CSmartCollectionsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSmartCollectionsDlg::reject);
    ok->setDefault(true);

    m_limitCheck->setChecked(false);
    updateRowButtons();
    // id -1 and the default name stay when no record is loaded.
    m_smartCollection->id = -1;
    m_smartCollection->Name = tr("新建智慧分类");
    FillFieldCombos();
    LoadSmartCollection();
}

CSmartCollectionsDlg::~CSmartCollectionsDlg() = default;

void CSmartCollectionsDlg::FillFieldCombos()
{
    for (int i = 0; i < kRows; ++i) {
        QComboBox* field = m_rows[size_t(i)].field;
        field->clear();
        for (const char* text : kFields)
            field->addItem(tr(text));
        // No field is selected, so FillConditionCombo sees -1 and fills the text conditions.
        field->setCurrentIndex(-1);
        FillConditionCombo(i, -1);
    }
}

void CSmartCollectionsDlg::FillConditionCombo(int index, int kind)
{
    RuleRow& r = m_rows[size_t(index)];
    if (kind < 0)
        kind = KindOfField(r.field->currentIndex());
    r.condition->clear();
    // Each condition carries its code as item data, and accept saves currentData, not the index.
    auto fill = [&](const auto& items) {
        for (const ConditionItem& item : items)
            r.condition->addItem(tr(item.text), item.code);
    };
    if (kind == DateRule)
        fill(kDateConditions);
    else if (kind == SizeRule)
        fill(kSizeConditions);
    else
        fill(kTextConditions);
    r.condition->setCurrentIndex(0);
}

void CSmartCollectionsDlg::ShowValueControl(int index)
{
    RuleRow& r = m_rows[size_t(index)];
    const bool date = KindOfField(r.field->currentIndex()) == DateRule;
    // Rows past LastRow stay hidden but still get valueControl set, so setRowVisible shows the
    // right control when the row appears.
    const bool visible = index <= LastRow;
    r.value->setVisible(visible && !date);
    r.date->setVisible(visible && date);
    r.valueControl = date ? static_cast<QWidget*>(r.date) : r.value;
}

void CSmartCollectionsDlg::SetRuleCondition(int index, int code)
{
    int kind;
    int item;
    // Example: code 22 is past 20 and under 40, so it gives SizeRule with item 2. A code above 43
    // changes nothing.
    if (code < 20) {
        kind = TextRule;
        item = code;
    } else if (code < 40) {
        kind = SizeRule;
        item = code - 20;
    } else if (code <= 43) {
        kind = DateRule;
        item = code - 40;
    } else {
        return;
    }
    FillConditionCombo(index, kind);
    m_rows[size_t(index)].condition->setCurrentIndex(item);
    ShowValueControl(index);
}

void CSmartCollectionsDlg::LoadSmartCollection()
{
    // A new collection gets one row on the first field with its default condition.
    if (SmartCollectionId < 0) {
        m_rows[0].field->setCurrentIndex(0);
        FillConditionCombo(0, -1);
        ShowValueControl(0);
        m_limitCombo->setCurrentIndex(0);
        return;
    }
    CTSmartColl& smart = *m_smartCollection;
    if (!smart.SelectByID(SmartCollectionId) || !smart.rowLoaded())
        return;
    // A stored count of 0 still shows one row, and a count above kRows shows kRows.
    const int count = qBound(1, smart.count, kRows);
    // Appending at LastRow + 1 copies nothing; the row is only reset and then filled below.
    while (LastRow + 1 < count)
        InsertRuleRow(LastRow + 1);
    for (int i = 0; i <= LastRow; ++i) {
        RuleRow& r = m_rows[size_t(i)];
        r.field->setCurrentIndex(smart.Field[size_t(i)]);
        SetRuleCondition(i, smart.Condition[size_t(i)]);
        const QString& value = smart.Value[size_t(i)];
        if (KindOfField(r.field->currentIndex()) == DateRule) {
            // A date that doesn't parse shows the current time rather than an invalid one.
            const QDateTime parsed = ParseSmartDate(value);
            r.date->setDateTime(parsed.isValid() ? parsed : QDateTime::currentDateTime());
        } else {
            r.value->setText(value);
        }
    }
    m_matchAll->setChecked(smart.MatchAll != 0);
    m_limitCheck->setChecked(smart.LimitToBool != 0);
    m_limitEdit->setText(smart.LimitToStr);
    m_limitCombo->setCurrentIndex(smart.LimitToCombo);
}

void CSmartCollectionsDlg::setRowVisible(int index, bool visible)
{
    RuleRow& r = m_rows[size_t(index)];
    r.field->setVisible(visible);
    r.condition->setVisible(visible);
    r.remove->setVisible(visible);
    r.add->setVisible(visible);
    r.value->setVisible(visible && r.valueControl == r.value);
    r.date->setVisible(visible && r.valueControl == r.date);
}

void CSmartCollectionsDlg::updateRowButtons()
{
    for (RuleRow& r : m_rows) {
        // Every row's buttons share one state: + is off when all rows are shown, and - when only
        // one is.
        r.add->setEnabled(LastRow < kRows - 1);
        r.remove->setEnabled(LastRow > 0);
    }
}

void CSmartCollectionsDlg::copyRow(int from, int to)
{
    RuleRow& source = m_rows[size_t(from)];
    RuleRow& target = m_rows[size_t(to)];
    // Copied by text. Both rows' combos are filled from the same tables, so equal text means the
    // equal entry.
    target.field->setCurrentIndex(target.field->findText(source.field->currentText()));
    FillConditionCombo(to, -1);
    // The condition combo is refilled for the target's field first, so the source's condition text
    // is looked up among conditions of the right kind.
    target.condition->setCurrentIndex(target.condition->findText(source.condition->currentText()));
    target.valueControl =
        source.valueControl == source.date ? static_cast<QWidget*>(target.date) : target.value;
    ShowValueControl(to);
    target.value->setText(source.value->text());
    // Both value controls are copied, so the hidden one moves with the row too.
    target.date->setDateTime(source.date->dateTime());
}

void CSmartCollectionsDlg::resetRow(int index)
{
    RuleRow& r = m_rows[size_t(index)];
    r.field->setCurrentIndex(0);
    FillConditionCombo(index, -1);
    ShowValueControl(index);
    // Only the text is cleared; the date control keeps the date it had.
    r.value->clear();
}

void CSmartCollectionsDlg::InsertRuleRow(int position)
{
    if (LastRow >= kRows - 1)
        return;
    ++LastRow;
    setRowVisible(LastRow, true);
    // Example with rows 0 to 1 shown and + pressed on row 0: position is 1, LastRow becomes 2, row
    // 1 is copied into row 2, and row 1 is reset for the new rule.
    for (int i = LastRow; i > position; --i)
        copyRow(i - 1, i);
    if (position <= LastRow)
        resetRow(position);
    updateRowButtons();
    adjustSize();
}

void CSmartCollectionsDlg::RemoveRuleRow(int position)
{
    if (LastRow == 0)
        return;
    // Example with rows 0 to 2 shown and - pressed on row 0: position is 1, rows 1 and 2 are
    // copied into 0 and 1, then row 2 is hidden and LastRow becomes 1.
    for (int i = position - 1; i < LastRow; ++i)
        copyRow(i + 1, i);
    setRowVisible(LastRow, false);
    --LastRow;
    updateRowButtons();
    adjustSize();
}

QString CSmartCollectionsDlg::valueOf(int index) const
{
    const RuleRow& r = m_rows[size_t(index)];
    // Date rows are saved as text in kDateFormat, the invalid-date text included.
    if (r.valueControl == r.date)
        return SmartDateText(r.date->dateTime());
    return r.value->text();
}

void CSmartCollectionsDlg::accept()
{
    CTSmartColl& smart = *m_smartCollection;
    smart.MatchAll = m_matchAll->isChecked() ? 1 : 0;
    smart.LimitToBool = m_limitCheck->isChecked() ? 1 : 0;
    smart.LimitToStr = m_limitEdit->text();
    smart.LimitToCombo = m_limitCombo->currentIndex();
    // Only rows 0 to LastRow are written, and slots of the record past count keep what they held.
    smart.count = LastRow + 1;
    for (int i = 0; i <= LastRow; ++i) {
        const RuleRow& r = m_rows[size_t(i)];
        smart.Field[size_t(i)] = r.field->currentIndex();
        smart.Condition[size_t(i)] = r.condition->currentData().toInt();
        smart.Value[size_t(i)] = valueOf(i);
    }
    QDialog::accept();
}
