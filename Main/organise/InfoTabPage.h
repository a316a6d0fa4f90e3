#pragma once

#include <QWidget>

class QTabWidget;

// A page of a tabbed dialog that may refuse the dialog's OK.
class InfoTabPage : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    // False keeps the dialog open.
    virtual bool SavePage() { return true; }
};

// Selects the tab after the current one (the first after the last), shows its page and gives the
// tab bar the focus.
void SelectNextTabPage(QTabWidget* tabs);
