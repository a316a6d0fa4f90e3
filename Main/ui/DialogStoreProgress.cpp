/*
 * Adapts a CProgressDlg to the store's IStoreProgress interface, with each override forwarding to
 * the matching call on the owned dialog.
 */
#include "ui/DialogStoreProgress.h"

namespace {

ProgressParams paramsFor(const QString& caption, int maximum)
{
    ProgressParams params;
    params.caption = caption;
    params.upper = maximum;
    return params;
}

} // namespace

DialogStoreProgress::DialogStoreProgress(const QString& caption, int maximum)
    : DialogStoreProgress(paramsFor(caption, maximum))
{}

DialogStoreProgress::DialogStoreProgress(const ProgressParams& params)
    : m_dialog(std::make_unique<CProgressDlg>())
{
    // Create runs once here, so every later call works on a dialog that already exists.
    m_dialog->Create(params);
}

void DialogStoreProgress::setCaption(const QString& caption)
{
    m_dialog->setWindowTitle(caption);
}

void DialogStoreProgress::setRange(int maximum)
{
    m_dialog->SetRangeMaximum(maximum);
}

void DialogStoreProgress::setText(const QString& text)
{
    m_dialog->SetMessage(text);
}

void DialogStoreProgress::setPos(int pos)
{
    m_dialog->SetPos(pos);
}

void DialogStoreProgress::step()
{
    m_dialog->StepIt();
}

bool DialogStoreProgress::cancelled()
{
    return m_dialog->CheckCancelButton();
}
