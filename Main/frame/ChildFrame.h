#pragma once

#include <QMdiSubWindow>
#include <QPointer>

#include <memory>

class ICommandTarget;
class QMainWindow;
struct DocumentTemplate;

// The child window of every open library and PDF file. It holds a QMainWindow of its own, so that
// a library's panes dock along any side of it, with the view as its central widget. The view and
// the document head the command chain while this child is the active one.
class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT

public:
    explicit CChildFrame(const DocumentTemplate* docTemplate = nullptr, QWidget* parent = nullptr);
    ~CChildFrame() override;

    // The template that made this child (null for a child made by hand).
    const DocumentTemplate* documentTemplate() const { return m_template; }

    // The dock host of the panes.
    QMainWindow* dockHost() const { return m_host; }

    // The view (the host's central widget, owned by the host) and the document (owned by the
    // child, and destroyed after the view that shows it). Either may implement ICommandTarget to
    // take commands.
    void setView(QWidget* view);
    QWidget* view() const;
    void setDocument(std::unique_ptr<QObject> document);
    QObject* document() const { return m_document.get(); }

    // The view's and the document's command targets, in routing order.
    QList<ICommandTarget*> commandTargets() const;

    // The window's title is the document's title.
    void setDocumentTitle(const QString& title);

Q_SIGNALS:
    // Before the child goes away: the library's owners unregister it here.
    void closing(CChildFrame* frame);
    // The view or the document changed: the command chain's state is to be asked anew.
    void commandTargetsChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    const DocumentTemplate* m_template = nullptr;
    QMainWindow* m_host = nullptr;
    std::unique_ptr<QObject> m_document;
    bool m_closingSent = false;
};
