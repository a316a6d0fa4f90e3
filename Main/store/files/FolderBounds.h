#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Keeps a walk of a chosen folder inside it: decides, for each symbolic link the walk meets,
// whether the walk takes it. A link that leads out of the folder is not followed and is
// remembered, so the user can be told; a link to a folder inside is not followed, as the walk
// meets that folder by its own path (or walks no sub-folders); a link to a file inside is
// followed only where the walk does not meet the file by its own path, and then once.
class FolderBounds
{
public:
    FolderBounds(const QString& folder, bool subfolders);

    // Whether the walk takes the link at path (whose target the caller found to be a regular
    // file or a folder).
    bool takesLink(const QString& path);

    // The links met that lead out of the folder, in the order met.
    const QStringList& linksOutside() const { return m_outside; }

private:
    QString m_root; // canonical, with a trailing "/"
    bool m_subfolders;
    QStringList m_outside;
    QSet<QString> m_taken;
};
