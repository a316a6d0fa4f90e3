#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

// Entry of several new tag names, one per line.
class CAddMultipleTagsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAddMultipleTagsDlg(QWidget* parent = nullptr);

    QPlainTextEdit* edit() const { return m_edit; }
    // The lines are handed on with CR LF between them, as the names' separator.
    void accept() override;

    QString Text;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* m_edit;
};
