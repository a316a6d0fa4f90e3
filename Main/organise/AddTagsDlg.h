#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// Entry of one new tag name; "添加多个" asks for several instead.
class CAddTagsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAddTagsDlg(QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    void accept() override;
    // Ends with OK and AddMultiple set, without reading the edit.
    void addMultiple();

    QString Text;
    QString InitialText;
    int AddMultiple = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_edit;
};
