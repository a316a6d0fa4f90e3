/*
 * A child MDI window whose widget is an embedded QMainWindow, so panes can dock inside it around
 * the view, which is the host's central widget. The document is owned through a unique_ptr. Both
 * setters emit commandTargetsChanged, and commandTargets hands the router the view, then the
 * document. On closing, the template's callback runs and the closing signal is emitted, once.
 */
#include "frame/ChildFrame.h"

#include "command/CommandTarget.h"
#include "frame/DocumentTemplates.h"

#include <QCloseEvent>
#include <QMainWindow>
#include <QMenu>

CChildFrame::CChildFrame(const DocumentTemplate* docTemplate, QWidget* parent)
    : QMdiSubWindow(parent), m_template(docTemplate)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The host is created without a parent; setWidget adopts it, and the Qt::Widget flag makes it
    // embed as a plain widget instead of a top-level window.
    m_host = new QMainWindow;
    m_host->setWindowFlags(Qt::Widget);
    m_host->setDockNestingEnabled(true);
    m_host->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                           QMainWindow::AllowTabbedDocks);
    setWidget(m_host);
    // The window menu's own keys (Ctrl+W closes, Ctrl+F4 ...) would take keys that belong to the
    // program's commands; the menu keeps its entries without them.
    if (QMenu* menu = systemMenu()) {
        for (QAction* action : menu->actions())
            action->setShortcuts({});
    }
}

CChildFrame::~CChildFrame()
{
    // The view points at the document: it goes first.
    delete m_host;
    // Nulling the pointer makes view() return null for the rest of destruction.
    m_host = nullptr;
    m_document.reset();
}

void CChildFrame::setView(QWidget* view)
{
    m_host->setCentralWidget(view);
    Q_EMIT commandTargetsChanged();
}

QWidget* CChildFrame::view() const
{
    return m_host ? m_host->centralWidget() : nullptr;
}

void CChildFrame::setDocument(std::unique_ptr<QObject> document)
{
    m_document = std::move(document);
    Q_EMIT commandTargetsChanged();
}

QList<ICommandTarget*> CChildFrame::commandTargets() const
{
    QList<ICommandTarget*> targets;
    // dynamic_cast skips a view or document that does not implement ICommandTarget, and a missing
    // one, so the list may hold zero, one or two targets.
    if (auto* target = dynamic_cast<ICommandTarget*>(view()))
        targets.append(target);
    if (auto* target = dynamic_cast<ICommandTarget*>(m_document.get()))
        targets.append(target);
    return targets;
}

void CChildFrame::setDocumentTitle(const QString& title)
{
    setWindowTitle(title);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // The flag is set before notifying, so a later close event, such as after an earlier one was
    // ignored, notifies nobody again.
    if (!m_closingSent) {
        m_closingSent = true;
        if (m_template && m_template->closing)
            m_template->closing(this);
        Q_EMIT closing(this);
    }
    QMdiSubWindow::closeEvent(event);
}
