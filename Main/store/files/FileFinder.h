#pragma once

#include "store/files/FileCountLimit.h"
#include "store/files/FindFileOptions.h"
#include "store/files/FolderBounds.h"
#include "store/files/Path.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Searches a folder tree for entries that pass the filters of a FindFileOptions, collects their
// full paths (folders with a trailing "/") and reports its progress to a callback, so that the
// caller can keep its window responsive. Symbolic links to folders are followed, but every real
// folder is searched once, so a link that points back up the tree ends; with
// FindFileOptions::StayInside the search keeps inside its folder instead.
class CFileFinder
{
public:
    enum Event
    {
        EntryAccepted = 0,
        EntryRejected = 1,
        FolderStarted = 2,
        TextSearchProgress = 3,
    };
    using Callback = std::function<void(CFileFinder& finder, int event, void* userData)>;

    CFileFinder() = default;
    virtual ~CFileFinder() = default;

    void SetCallback(Callback callback, void* userData = nullptr);

    // The number of found paths after the search, or 0 when limit (the file-count limit, see
    // FileCountLimit) stopped it. Found paths are never emptied here: a caller that searches again
    // calls ClearFound first.
    int FindFiles(const FindFileOptions& options, int limit = kDefaultFileCountLimit);
    // The same search without the file-count limit.
    int FindAllFiles(const FindFileOptions& options);

    // An empty CPath for an index outside the found paths.
    CPath GetFoundPath(int index) const;
    const QStringList& FoundPaths() const { return m_found; }
    int FoundCount() const { return m_foundCount; }
    void ClearFound();

    // Ends a running search; meant for the callback.
    void Stop() { m_stop = 1; }
    bool IsStopped() const { return m_stop != 0; }
    // The folder being searched (set just before FolderStarted).
    const QString& CurrentFolder() const { return m_currentFolder; }
    // The links of the last StayInside search that lead out of its folder and were not followed.
    QStringList LinksOutside() const { return m_bounds ? m_bounds->linksOutside() : QStringList(); }

    // Whether the file contains the text, letter case of ASCII ignored.
    bool FileContainsText(const QString& text, const QString& path);

    struct Entry;

private:
    // limit: 0 for none.
    int run(const FindFileOptions& options, int limit);
    void search(const FindFileOptions& options);
    // dirFd: the searched folder, opened; the entry's name is read relative to it.
    static void readFolder(int dirFd, QList<Entry>& entries, QStringList& undecodable, const QString& mask);
    bool passes(const FindFileOptions& options, int dirFd, const QString& folder, const Entry& entry);
    bool atLimit();
    void notify(int event);

    QStringList m_found;
    int m_foundCount = 0;
    int m_stop = 0;
    Callback m_callback;
    void* m_userData = nullptr;
    QString m_currentFolder;

    // State of the running search.
    int m_limit = 0;
    bool m_limitHit = false;
    QSet<QString> m_visited;
    std::optional<FolderBounds> m_bounds;
};
