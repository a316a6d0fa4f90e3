#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// The look of a progress window, set by its caller before Create.
struct ProgressParams
{
    QString caption;
    int lower = 0;
    int upper = 100;
    int step = 1;
    bool showCancel = true;
    bool showProgress = true;
    bool showPercent = true;
    // Height of an animation area above the message; 0 for none.
    int animationHeight = 0;
};

// The window shown while a long operation runs. The operation runs as a job on a worker
// (StoreJob) and follows the window through the job's relay, while the window's thread serves its
// events; the window has no loop of its own and never runs the pending events itself. It is
// application-modal: while it is shown no other window of the program takes input or can be closed
// by the user, so no second operation can start; Cancel and closing this window stop the
// operation. A quit request that arrives meanwhile stops the operation too, and is made again once
// the window is gone, so the program still ends.
class CProgressDlg : public QDialog
{
    Q_OBJECT

public:
    CProgressDlg();
    ~CProgressDlg() override;

    ProgressParams& Params() { return m_params; }
    // Builds the window from the parameters and shows it (without a parent window).
    void Create();
    void Create(const ProgressParams& params);

    void SetMessage(const QString& text);
    void SetPos(int pos);
    int GetPos() const { return m_pos; }
    void StepIt();
    void SetRangeMaximum(int upper);

    // Whether the user asked to stop (Cancel, closing the window) or the program is quitting.
    bool CheckCancelButton() const;
    bool IsCancelled() const { return m_cancelled; }
    bool QuitRequested() const { return m_quitRequested; }

    // Whether any progress window is shown now; windows that would close a library or start an
    // operation refuse while it is.
    static bool IsRunning();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateBar();

    ProgressParams m_params;
    int m_pos = 0;
    bool m_created = false;
    bool m_cancelled = false;
    bool m_quitRequested = false;
    QWidget* m_animation = nullptr;
    QLabel* m_message = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
};
