#pragma once

#include "store/host/StoreHost.h"
#include "ui/ProgressDlg.h"

#include <memory>

// The store's progress interface over a CProgressDlg; the main program's host hands these out.
class DialogStoreProgress : public IStoreProgress
{
public:
    DialogStoreProgress(const QString& caption, int maximum);
    explicit DialogStoreProgress(const ProgressParams& params);

    void setCaption(const QString& caption) override;
    void setRange(int maximum) override;
    void setText(const QString& text) override;
    void setPos(int pos) override;
    void step() override;
    bool cancelled() override;

    CProgressDlg& dialog() { return *m_dialog; }

private:
    std::unique_ptr<CProgressDlg> m_dialog;
};
