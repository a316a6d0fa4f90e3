/*
 * Lays out an animation area, message, bar and cancel button, and Create applies the stored
 * parameters and shows the window. The first Create counts the window in a process-wide tally and
 * installs an application-wide event filter, both undone by the destructor, so IsRunning reflects
 * windows not yet destroyed. Cancel, Escape and closing set one flag, which CheckCancelButton
 * reports to the polling operation together with a held-back quit or a hidden window.
 */
#include "ui/ProgressDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Count of created progress windows not yet destroyed; IsRunning reads it.
int g_running = 0;
}

CProgressDlg::CProgressDlg() : QDialog(nullptr)
{
    setWindowModality(Qt::ApplicationModal);
    // The caller owns the window, so closing only hides it and its flags can still be polled.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* layout = new QVBoxLayout(this);
    m_animation = new QWidget(this);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setMinimumWidth(360);
    m_bar = new QProgressBar(this);
    m_cancel = new QPushButton(tr("取消"), this);
    m_cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    layout->addWidget(m_animation);
    layout->addWidget(m_message);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
}

CProgressDlg::~CProgressDlg()
{
    if (m_created) {
        qApp->removeEventFilter(this);
        --g_running;
    }
    // The quit was held back while the operation ran; make it again for the program's own loop.
    if (m_quitRequested)
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void CProgressDlg::Create(const ProgressParams& params)
{
    m_params = params;
    Create();
}

void CProgressDlg::Create()
{
    setWindowTitle(m_params.caption);
    m_animation->setVisible(m_params.animationHeight > 0);
    m_animation->setFixedHeight(std::max(0, m_params.animationHeight));
    m_bar->setVisible(m_params.showProgress);
    m_bar->setTextVisible(m_params.showPercent);
    // An upper bound below lower is raised to lower so the range is never inverted; lower 10,
    // upper 5 gives the range 10..10.
    m_bar->setRange(m_params.lower, std::max(m_params.lower, m_params.upper));
    m_cancel->setVisible(m_params.showCancel);
    // Without a cancel button the operation cannot be stopped from the window.
    setWindowFlag(Qt::WindowCloseButtonHint, m_params.showCancel);
    m_pos = m_params.lower;
    updateBar();
    // Guarded so a second Create neither counts the window twice nor installs the filter again.
    if (!m_created) {
        m_created = true;
        ++g_running;
        qApp->installEventFilter(this);
    }
    show();
}

void CProgressDlg::SetMessage(const QString& text)
{
    m_message->setText(text);
}

void CProgressDlg::SetPos(int pos)
{
    m_pos = pos;
    updateBar();
}

void CProgressDlg::StepIt()
{
    m_pos += m_params.step;
    // Wraps once past upper; with lower 0, upper 100 and step 30, the position goes from 90 to 120
    // and becomes 0.
    if (m_pos > m_params.upper)
        m_pos = m_params.lower;
    updateBar();
}

void CProgressDlg::SetRangeMaximum(int upper)
{
    m_params.upper = upper;
    m_bar->setRange(m_params.lower, std::max(m_params.lower, upper));
    updateBar();
}

void CProgressDlg::updateBar()
{
    // SetPos accepts any value, so m_pos may lie outside the range; only the shown value is
    // clamped.
    m_bar->setValue(std::clamp(m_pos, m_bar->minimum(), m_bar->maximum()));
}

bool CProgressDlg::CheckCancelButton() const
{
    // A hidden window counts as stopped, so a window closed by any route ends the operation.
    return m_cancelled || m_quitRequested || !isVisible();
}

bool CProgressDlg::IsRunning()
{
    return g_running > 0;
}

void CProgressDlg::closeEvent(QCloseEvent* event)
{
    // Without a cancel button a close from the user is refused; a close made by the program itself
    // still goes through and marks the window cancelled.
    if (!m_params.showCancel && event->spontaneous()) {
        event->ignore();
        return;
    }
    m_cancelled = true;
    QDialog::closeEvent(event);
}

void CProgressDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape cancels like the button; Enter must not end the window.
    if (event->key() == Qt::Key_Escape) {
        if (m_params.showCancel)
            m_cancelled = true;
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CProgressDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Quitting now would close the windows whose operation is still on the stack.
    if (watched == qApp && event->type() == QEvent::Quit) {
        m_quitRequested = true;
        // Swallowing the event keeps the application running; the destructor requests the quit
        // again.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
