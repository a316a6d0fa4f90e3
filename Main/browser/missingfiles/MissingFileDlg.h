#pragma once

#include <QDialog>

class QPushButton;

// "丢失文件" for one library file that is gone: "移除" (accepted) takes its entry out of the
// library, "更新位置" (rejected, also Escape and closing) lets the user show where it is now.
class CMissingFileDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CMissingFileDlg(const QString& path, QWidget* parent = nullptr);

    QString path() const { return m_path; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* relocateButton() const { return m_relocate; }

private:
    QString m_path;
    QPushButton* m_remove = nullptr;
    QPushButton* m_relocate = nullptr;
};
