/*
 * A tab page that turns Escape into OnCancel, which rejects the enclosing window when that window
 * is a QDialog, and passes Ctrl+Tab to the nearest CTWKTabCtrl ancestor.
 */
#include "frame/TWKTabPanel.h"

#include "frame/TWKTabCtrl.h"

#include <QDialog>
#include <QKeyEvent>

CTWKTabPanel::CTWKTabPanel(QWidget* parent) : QWidget(parent) {}

void CTWKTabPanel::OnCancel()
{
    if (auto* host = qobject_cast<QDialog*>(window()))
        host->reject();
}

void CTWKTabPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        OnCancel();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ControlModifier)) {
        // Walks up through every parent because a QTabWidget places its pages inside an internal
        // stacked widget; with no such ancestor, the key goes on to QWidget.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* tabs = qobject_cast<CTWKTabCtrl*>(w)) {
                tabs->SelectNextTabPage();
                event->accept();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}
