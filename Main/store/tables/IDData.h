#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A selection of items (checked tags, chosen collections, accepted file types): ids with a
// parallel list of names; the i-th id belongs to the i-th name.
class CIDData
{
public:
    QList<int> ids;
    QStringList names;

    void Add(int id, const QString& name);
    void Clear();
    int Count() const { return int(ids.size()); }
    bool IsEmpty() const { return ids.isEmpty(); }

    // Index of the first equal id, or -1.
    int FindID(int id) const;
    // Sets text to all names joined with "; " and returns it.
    QString JoinNames(QString& text) const;
    QString JoinNames() const;
    // True when both hold the same number of ids and every id of the other occurs here.
    bool SameIDs(const CIDData& other) const;
};

// Index of the first name equal to the extension in any letter case; when the extension begins with ".",
// each name is compared with a "." in front of it. -1 when none matches.
int FindExtensionInList(const CIDData& record, const QString& extension);
