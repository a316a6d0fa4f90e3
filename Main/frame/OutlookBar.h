#pragma once

#include <QToolBox>

// The library view's navigation bar with its single page "默认库".
class COutlookBar : public QToolBox
{
    Q_OBJECT

public:
    explicit COutlookBar(QWidget* parent = nullptr);

    // The page's content widget, where the view puts its collection tree.
    QWidget* page() const { return m_page; }

private:
    QWidget* m_page = nullptr;
};
