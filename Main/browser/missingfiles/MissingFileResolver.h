#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

struct LibraryContext;

// What the file list does with selected library files that are gone from disk: asks once whether
// to go through them (several selected), then per file whether to remove its entry or show its
// new location, and does that to the one row. The questions and the file chooser are seams, so
// that tests answer them.
class MissingFileResolver
{
public:
    struct Entry
    {
        int idFile = 0;
        QString path;
        QString name; // the recorded file name, which the new location must keep
    };
    enum class Outcome
    {
        Removed,
        Relocated,
        NotRelocated, // no file was chosen; the entry stays as it is
        Kept,         // the removal was declined; the entry stays as it is
        Cancelled     // the whole operation ends (a different name, or a failure that was shown)
    };

    // true: go through the missing files (the several-files dialog).
    using AskGoThrough = std::function<bool(QWidget* owner)>;
    // true: remove the entry; false: show its new location (the one-file dialog).
    using AskRemove = std::function<bool(const QString& path, QWidget* owner)>;
    // The new location, or empty when none was chosen.
    using ChooseFile = std::function<QString(const QString& missingPath, QWidget* owner)>;
    // Takes the entry out after "移除" (the window's delete command, which asks first): Removed,
    // Kept or Cancelled. Without one the entry's row is deleted.
    using RemoveEntry = std::function<Outcome(const Entry& entry)>;

    explicit MissingFileResolver(LibraryContext* context, QWidget* owner = nullptr);

    void setAskGoThrough(AskGoThrough ask) { m_askGoThrough = std::move(ask); }
    void setAskRemove(AskRemove ask) { m_askRemove = std::move(ask); }
    void setChooseFile(ChooseFile choose) { m_chooseFile = std::move(choose); }
    void setRemoveEntry(RemoveEntry remove) { m_removeEntry = std::move(remove); }

    // The several-files question.
    bool confirmGoThrough() const;
    // The one-file question and its answer, done to this entry only.
    Outcome resolve(const Entry& entry) const;

private:
    LibraryContext* m_context;
    QPointer<QWidget> m_owner;
    AskGoThrough m_askGoThrough;
    AskRemove m_askRemove;
    ChooseFile m_chooseFile;
    RemoveEntry m_removeEntry;
};
