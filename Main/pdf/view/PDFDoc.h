#pragma once

#include "command/CommandTarget.h"

#include <QObject>
#include <QString>

// The document of a PDF window: which file, which library it belongs to, and the page the
// navigation commands step from. The view opens and renders the file.
class CPDFDoc : public QObject, public CommandTargetBase
{
    Q_OBJECT
    // The names the library windows set and read on any document they open.
    Q_PROPERTY(QString Path READ FilePath WRITE setFilePath)
    Q_PROPERTY(QString LibraryPath READ LibraryPath WRITE setLibraryPath)

public:
    explicit CPDFDoc(QObject* parent = nullptr);

    // Stores the path; false when there is no readable file there.
    bool OnOpenDocument(const QString& path);

    QString FilePath() const { return m_filePath; }
    void setFilePath(const QString& path) { m_filePath = path; }
    QString LibraryPath() const { return m_libraryPath; }
    void setLibraryPath(const QString& path) { m_libraryPath = path; }

    int CurrentPage = 1;
    int PageCount = 1;

private:
    QString m_libraryPath;
    QString m_filePath;
};
