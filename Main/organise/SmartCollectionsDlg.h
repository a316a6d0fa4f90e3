#pragma once

#include <QDialog>

#include <array>
#include <memory>

class CTSmartColl;
struct LibraryContext;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The rule editor of one smart collection: up to ten rules (field, condition, value) and an
// optional limit. It only fills its CTSmartColl; the caller stores it.
class CSmartCollectionsDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kRows = 10;
    enum Kind
    {
        TextRule = 0,
        SizeRule = 1,
        DateRule = 2
    };

    struct RuleRow
    {
        QComboBox* field = nullptr;
        QComboBox* condition = nullptr;
        QLineEdit* value = nullptr;
        QDateTimeEdit* date = nullptr;
        QPushButton* remove = nullptr;
        QPushButton* add = nullptr;
        QLabel* unit = nullptr;
        // The control that holds the row's value now.
        QWidget* valueControl = nullptr;
    };

    // smartCollectionId: the smart collection to edit, or a negative value for a new one.
    CSmartCollectionsDlg(int smartCollectionId, LibraryContext& context, QWidget* parent = nullptr);
    ~CSmartCollectionsDlg() override;

    static Kind KindOfField(int field);

    void FillFieldCombos();
    // kind -1: the kind of the row's chosen field.
    void FillConditionCombo(int row, int kind);
    void ShowValueControl(int row);
    void SetRuleCondition(int row, int code);
    void LoadSmartCollection();
    void InsertRuleRow(int position);
    void RemoveRuleRow(int position);
    void accept() override;

    int LastRow = 0;
    int SmartCollectionId;
    CTSmartColl& SmartCollection() { return *m_smartCollection; }
    RuleRow& row(int index) { return m_rows[size_t(index)]; }
    QCheckBox* limitCheck() const { return m_limitCheck; }
    QLineEdit* limitEdit() const { return m_limitEdit; }

private:
    void copyRow(int from, int to);
    void resetRow(int index);
    void setRowVisible(int index, bool visible);
    void updateRowButtons();
    QString valueOf(int index) const;

    LibraryContext& m_context;
    std::unique_ptr<CTSmartColl> m_smartCollection;
    std::array<RuleRow, kRows> m_rows;
    QGridLayout* m_grid = nullptr;
    QCheckBox* m_matchAll = nullptr;
    QCheckBox* m_limitCheck = nullptr;
    QLineEdit* m_limitEdit = nullptr;
    QComboBox* m_limitCombo = nullptr;
};

// The stored text of a date rule's value, and back; an unreadable text gives an invalid value.
QString SmartDateText(const class QDateTime& value);
class QDateTime ParseSmartDate(const QString& text);
