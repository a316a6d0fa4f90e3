#pragma once

#include "ui/MemDC.h"

#include <QDockWidget>

// The base of every docking pane whose content is a panel of controls (the browser, tags and
// preview panes). It fixes the order of creation and layout: OnInitPanel makes the controls,
// then Refresh and a first full OnLayout; every non-zero resize of the panel after that resizes
// the off-screen surface and lays out again.
class CTWKDialogBar : public QDockWidget
{
    Q_OBJECT

public:
    explicit CTWKDialogBar(const QString& title, QWidget* parent = nullptr);

    // Creates the pane's controls on its panel; false fails the pane.
    bool initialize();
    bool isInitialized() const { return m_initialized; }

    virtual int AdjustHeight(int height) const { return height; }
    virtual void OnLayout(bool full) { Q_UNUSED(full) }
    virtual int OnRefresh() { return 0; }
    int Refresh() { return OnRefresh(); }
    virtual bool QueryState(int) { return true; }

    Corvel::CMemDC& memDC() { return m_memDC; }
    // The pane's client area, where its controls live.
    QWidget* panel() const { return m_panel; }
    QSize defaultSize() const { return m_defaultSize; }
    // The dock's size with its height passed through AdjustHeight.
    QSize sizeHint() const override;

protected:
    // Makes the controls on panel(); the base records the panel's size as the pane's default size.
    virtual bool OnInitPanel();
    bool event(QEvent* event) override;

private:
    friend class DialogBarPanel;
    void panelResized();

    QWidget* m_panel = nullptr;
    Corvel::CMemDC m_memDC;
    bool m_initialized = false;
    QSize m_defaultSize;
};
