/*
 * An MDI sub-window that holds one document and its view inside a frameless inner main window, so
 * docks can nest and tab around the view. The frame owns the document and deletes it when it is
 * replaced or when the frame is destroyed. Each change of view or document asks the command router
 * to update. commandTargets offers the view first, then the document.
 */
#include "ChildFrame.h"

#include "CommandRouter.h"
#include "CommandTarget.h"
#include "DocumentTemplates.h"

#include <QCloseEvent>
#include <QMainWindow>

CChildFrame::CChildFrame(const DocumentTemplate* docTemplate, QWidget* parent)
    : QMdiSubWindow(parent), m_template(docTemplate)
{
    // The frame is deleted when closed, so the destructor frees the document on close.
    setAttribute(Qt::WA_DeleteOnClose);
    m_host = new QMainWindow;
    // Qt::Widget makes the inner main window an ordinary child widget instead of a top-level
    // window.
    m_host->setWindowFlags(Qt::Widget);
    m_host->setDockNestingEnabled(true);
    m_host->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                           QMainWindow::AllowTabbedDocks);
    setWidget(m_host);
}

CChildFrame::~CChildFrame()
{
    delete m_document;
    CommandRouter::instance().requestUpdate();
}

void CChildFrame::setView(QWidget* view)
{
    m_host->setCentralWidget(view);
    CommandRouter::instance().requestUpdate();
}

QWidget* CChildFrame::view() const
{
    return m_host->centralWidget();
}

void CChildFrame::setDocument(QObject* document)
{
    if (m_document == document)
        return;
    delete m_document;
    m_document = document;
    CommandRouter::instance().requestUpdate();
}

QList<ICommandTarget*> CChildFrame::commandTargets() const
{
    QList<ICommandTarget*> targets;
    if (auto* target = dynamic_cast<ICommandTarget*>(view()))
        targets.append(target);
    if (auto* target = dynamic_cast<ICommandTarget*>(m_document))
        targets.append(target);
    return targets;
}

void CChildFrame::setDocumentTitle(const QString& title)
{
    setWindowTitle(title);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // The flag limits the template's closing hook and the closing signal to one run, even when
    // close events repeat.
    if (!m_closingSent) {
        m_closingSent = true;
        if (m_template && m_template->closing)
            m_template->closing(this);
        Q_EMIT closing(this);
    }
    QMdiSubWindow::closeEvent(event);
}
