#pragma once

#include <QDockWidget>

class QToolBox;

// The library view's navigation bar: a docking bar whose outlook window holds the single page
// "默认库"; the bar's caption shows the name of the page on top.
class COutlookBar : public QDockWidget
{
    Q_OBJECT

public:
    explicit COutlookBar(const QIcon& pageImage, QWidget* parent = nullptr);

    // The page's content widget, where the view puts its collection pane.
    QWidget* page() const { return m_page; }
    QToolBox* outlookWnd() const { return m_outlook; }

private:
    void showTabName();

    QToolBox* m_outlook = nullptr;
    QWidget* m_page = nullptr;
};
