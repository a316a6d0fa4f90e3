#pragma once

#include <QWidget>

// A page of a CTWKTabCtrl (the about box's page, the file-information pages). The host dialog
// creates and destroys its pages; the tab control only shows them.
class CTWKTabPanel : public QWidget
{
    Q_OBJECT

public:
    explicit CTWKTabPanel(QWidget* parent = nullptr);

    // Stores the page's edits; false keeps the host dialog open.
    virtual bool SavePage() { return true; }
    // Cancel on a page is Cancel of its host dialog.
    virtual void OnCancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
