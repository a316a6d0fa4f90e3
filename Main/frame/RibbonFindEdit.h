#pragma once

#include <QLineEdit>

class CommandRouter;

// The ribbon's search box. A click selects the whole text instead of placing the caret, so that
// typing replaces the prompt or the last search at once; Return runs the search command.
class CRibbonFindEdit : public QLineEdit
{
    Q_OBJECT

public:
    CRibbonFindEdit(CommandRouter& router, int commandId, QWidget* parent = nullptr);

    int commandId() const { return m_id; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_id;
};
