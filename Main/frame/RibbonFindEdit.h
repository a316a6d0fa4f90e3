#pragma once

#include <QLineEdit>

class CommandRouter;

// The edit control of the ribbon's search box. A click selects the whole text instead of placing
// the caret, so that typing replaces the prompt or the last search at once.
class CRibbonFindEditCtrl : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The ribbon's search box: its edit control, with Return running the search command.
class CRibbonFindEdit : public CRibbonFindEditCtrl
{
    Q_OBJECT

public:
    CRibbonFindEdit(CommandRouter& router, int commandId, QWidget* parent = nullptr);
};
