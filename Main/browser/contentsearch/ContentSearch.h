#pragma once

#include "browser/contentsearch/ContentSearchRun.h"
#include "browser/contentsearch/ContentTextCache.h"

#include <QList>
#include <QObject>
#include <QString>

class ILibraryWindow;
class IStoreHost;

// The content search of one library window: it reads the files of a collection-tree item, has
// their page texts searched off the user-interface thread and then shows exactly the files found
// in the window's file list, until the next RefreshLibraryView. The page texts it read stay in
// memory for the window's later searches.
class ContentSearcher : public QObject
{
    Q_OBJECT
public:
    // A child of the view; ends with it.
    ContentSearcher(ILibraryWindow& view, IStoreHost& host);
    ~ContentSearcher() override;

    // The view's content search, made on first use.
    static ContentSearcher& Of(ILibraryWindow& view, IStoreHost& host);

    // Searches the files of the scope (an item of the collection tree; -1 the collection pane's
    // chosen item) for the text. False when no search started: one runs already, the text is
    // empty, the scope names no files, or the library could not be read (said to the user; the
    // list stays as it was).
    bool ContentSearch(int scope, const QString& text);
    bool IsRunning() const { return m_run.IsRunning(); }

    ContentSearchRun& Run() { return m_run; }
    ContentTextCache& Cache() { return m_cache; }

Q_SIGNALS:
    // The list shows the files found now.
    void finished(int matches, bool cancelled);

private:
    void showMatches(const QList<int>& ids);

    ILibraryWindow& m_view;
    IStoreHost& m_host;
    ContentTextCache m_cache;
    ContentSearchRun m_run;
};

// The library view's content search (the main frame's advanced search hands its dialog's scope and
// text here).
bool ContentSearch(ILibraryWindow& view, IStoreHost& host, int scope, const QString& text);
