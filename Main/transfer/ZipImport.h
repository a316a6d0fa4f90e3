#pragma once

#include "transfer/ZipExtractor.h"

#include <QByteArray>
#include <QString>

struct AddFileOptions;
struct RepositoryInfo;

// What a zip import did.
struct ZipImportResult
{
    bool opened = false;
    int added = 0;
    // Entries that could not be extracted, and why.
    QList<ZipEntryReport> skipped;
    // Extracted files the import left out (over the file limit, ignored or unchosen types, known
    // files); like the failed ones they are removed again.
    int skippedFiles = 0;
    int failed = 0;
    // One line per failed file: its path and why.
    QStringList failures;
    // Where a direct-mode import keeps the files its rows name; empty in repository mode or when
    // nothing was kept.
    QString keptFolder;
};

// Adds the files of folder (and its sub-folders) with the options; true when at least one was added.
// Symbolic links are not followed out of folder: the links that lead out are named to the user at
// the end, and a file reached through a link inside folder is added once (see FolderBounds).
bool ImportFolderIntoLibrary(RepositoryInfo& info, const QString& folder, bool includeSubfolders,
                             const AddFileOptions& options);

// Extracts the archive into a private folder and adds its files with the options. In repository
// mode the extracted files are removed afterwards (the library has its copies); in direct mode the
// files that became rows stay in a folder below the data folder, so that the rows name files that
// exist, and every other extracted file is removed. Entries that could not be extracted are
// reported through the library's host. True when at least one file was added.
bool ImportZipIntoLibrary(const AddFileOptions& options, RepositoryInfo& info, const QString& archivePath,
                          const QByteArray& password, ZipImportResult* result = nullptr);
