#pragma once

#include <QDialog>
#include <QString>

class CCollectionsComboBox;
class QLineEdit;
class QPushButton;
struct LibraryContext;

// "高级搜索": the text to find in the files' pages and where to look (an item of the collection
// tree, or the prompt item for the collection pane's current one). The caller reads the members
// after an accepted run and does the search.
class CContentSearchDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CContentSearchDlg(LibraryContext* context, QWidget* parent = nullptr);

    // The chosen item's data (-1: the prompt item), the text to find and the hidden second text.
    int SearchScope = -1;
    QString SearchText;
    QString SecondText;

    CCollectionsComboBox* ScopeCombo() const { return m_scope; }
    QLineEdit* TextEdit() const { return m_text; }
    QPushButton* FindButton() const { return m_find; }

    // "查找" is enabled while an item with non-zero data is chosen and the text is not empty.
    void UpdateFindButton();

public Q_SLOTS:
    void accept() override;

private:
    CCollectionsComboBox* m_scope;
    QLineEdit* m_second;
    QLineEdit* m_text;
    QPushButton* m_find = nullptr;
};
