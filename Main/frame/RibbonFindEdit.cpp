/*
 * A line edit for the ribbon's search box: a left click focuses it and selects all its text, other
 * buttons behave as usual, and Return routes the given command id through the router.
 */
#include "frame/RibbonFindEdit.h"

#include "command/CommandRouter.h"

#include <QMouseEvent>

void CRibbonFindEditCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

CRibbonFindEdit::CRibbonFindEdit(CommandRouter& router, int commandId, QWidget* parent)
    : CRibbonFindEditCtrl(parent)
{
    setClearButtonEnabled(false);
    connect(this, &QLineEdit::returnPressed, this, [&router, commandId] { router.route(commandId); });
}
