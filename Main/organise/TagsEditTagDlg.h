#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// New text for one tag: shows the caller's name and writes the edit's text back at OK.
class CTagsEditTagDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CTagsEditTagDlg(QString& name, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    void accept() override;

private:
    QString& m_name;
    QLineEdit* m_edit;
};
