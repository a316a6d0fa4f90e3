#pragma once

#include <QDialog>

class QPushButton;

// "丢失文件" asked once when several selected files are gone: "确定" (accepted) goes through them
// one by one, "取消" (rejected, also closing) ends the whole operation.
class CMissingFilesDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CMissingFilesDlg(QWidget* parent = nullptr);

    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
