#pragma once

#include <QPointer>
#include <QTabWidget>

#include <array>

class CTWKTabPanel;

// The tab host of up to 15 dialog pages. The pages belong to the host dialog.
class CTWKTabCtrl : public QTabWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxPages = 15;

    explicit CTWKTabCtrl(QWidget* parent = nullptr);

    // Adds the page under its title; the new tab's index, or -1 when the control is full.
    int AddPage(const QString& title, CTWKTabPanel* page);
    int pageCount() const { return m_count; }
    CTWKTabPanel* page(int index) const;

    // Asks every page in order; false at the first that refuses (those after it are not asked).
    bool SaveAllPages();
    // Gives every page the display area and shows the selected one.
    void ArrangePages();
    // Shows the page at index and hides the others.
    void ShowPage(int index);
    // Moves to the next page, from the last to the first.
    void SelectNextTabPage();
    void setMinimumTabWidth(int width);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::array<QPointer<CTWKTabPanel>, kMaxPages> m_pages;
    int m_count = 0;
};
