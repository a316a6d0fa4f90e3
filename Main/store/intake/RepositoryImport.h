#pragma once

#include "store/files/FileTime.h"

#include <QString>
#include <QStringList>

class IStoreHost;
struct AddFileOptions;
struct IntakeResult;
struct IntakeRun;
struct LibraryContext;
struct RepositoryInfo;

// The intake entry point for a list of source paths in both library modes: filters, skips the
// sources imported before, copies into the repository in repository mode, adds the files and
// remembers their sources. Quiet runs show no window. Returns the number of files added; result
// (when given) receives the whole account of the run.
int ImportFilesToRepository(const QStringList& sources, const AddFileOptions* options, RepositoryInfo& info,
                            bool quiet, IntakeResult* result = nullptr);
// The same with the run's settings given (an interactive run's, with changes).
int ImportFilesToRepository(const QStringList& sources, const AddFileOptions* options, RepositoryInfo& info,
                            const IntakeRun& run, IntakeResult* result = nullptr);

// Collects the files of folder (and its sub-folders) for an import into paths, under the host's
// options and with its activity window. The gathering keeps inside folder (see FolderBounds): the
// links met that lead out are added to linksOutside, for TellLinksOutside once the import is
// done. Always true.
bool GatherFilesForImport(const QString& folder, bool includeSubfolders, QStringList& paths, IStoreHost& host,
                          QStringList* linksOutside = nullptr);
// Names to the user the links a gathering did not follow out of its folder; nothing when none.
void TellLinksOutside(IStoreHost& host, const QStringList& links);

// True when the source is to be skipped because it was imported before (or is gone, or the
// library cannot answer).
bool FindAddedFile(const QString& source, LibraryContext& context);
// Remembers that source became the library file id; false when the source is gone or on a
// database error.
bool RecordAddedFile(const QString& source, LibraryContext& context, int id);
// The same with the source's creation time as read before.
bool RecordAddedFile(const QString& source, LibraryContext& context, int id, const FILETIME& created);
