#pragma once

#include "store/dbfiles/PathIdentity.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class CLibraryView;

// The libraries open in this program: 256 slots of a library path, its mode and the view that
// shows it. A path names its library by the file's identity (device and inode; its canonical path
// while it does not exist), so a library is open at most once whatever the spelling ("A.twk" and
// "a.twk" stay two files); nothing opens when every slot is taken. User-interface thread only.
class OpenLibraryRegistry : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSlots = 256;

    struct Entry
    {
        QString path;
        int mode = 0;
        QPointer<CLibraryView> view;
        PathIdentity identity;
    };

    explicit OpenLibraryRegistry(QObject* parent = nullptr);

    // Takes a slot for the path; false when it is registered already or the table is full.
    bool reserve(const QString& path);
    // The library's window shows it now (opened is announced); false when it is not registered.
    bool setView(const QString& path, CLibraryView* view, int mode);
    // Frees the library's slot (closed is announced unless the program is ending); false when it
    // was not registered.
    bool release(const QString& path);
    void clear();

    // The view of the library, or null (also while the library is registered without its view).
    CLibraryView* find(const QString& path) const;
    bool contains(const QString& path) const;
    int count() const { return int(m_entries.size()); }
    // The libraries shown in a window, in the order they opened.
    QList<Entry> shown() const;

    // Windows that close with the program keep their libraries recorded as open, so the
    // assistant hands them back at the next start.
    void setProgramEnding(bool ending) { m_programEnding = ending; }

Q_SIGNALS:
    void opened(const QString& path, int mode);
    void closed(const QString& path, int mode);

private:
    int indexOf(const QString& path) const;

    QList<Entry> m_entries;
    bool m_programEnding = false;
};
