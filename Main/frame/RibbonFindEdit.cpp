#include "frame/RibbonFindEdit.h"

#include "command/CommandRouter.h"

#include <QMouseEvent>

CRibbonFindEdit::CRibbonFindEdit(CommandRouter& router, int commandId, QWidget* parent)
    : QLineEdit(parent), m_id(commandId)
{
    setClearButtonEnabled(false);
    connect(this, &QLineEdit::returnPressed, this, [this, &router] { router.route(m_id); });
}

void CRibbonFindEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}
