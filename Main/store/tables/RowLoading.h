#pragma once

#include "store/tables/FileListRows.h"
#include "store/tables/FileListSource.h"
#include "store/tables/FilesEntry.h"

#include <QString>

#include <functional>
#include <vector>

// Filling the file list's rows from the database, a range at a time, as the list shows them.
namespace RowLoading {

// Whether a row of first..last (the last one limited to the rows there are) is not loaded yet.
bool AnyRowUnloaded(const FileListRows& rows, int first, int last);

// Loads the unloaded rows of first..last, whole pages of rows with one query. Each returned row
// is written to the entry of its idFile, so a file deleted or replaced meanwhile never shifts
// another file's texts; an entry whose file is gone is marked loaded with empty texts.
// isInWorkspace (may be empty) tells the checked-out flag. Returns the indexes written (empty
// when nothing could be queried or a database error ended the load).
std::vector<int> LoadRows(const FileListSource& doc, int first, int last,
                          const std::function<bool(int idFile)>& isInWorkspace = {});

// The texts of the list.
QString TypeText(const QString& name);
QString AttributesText(quint32 attributes, quint32 missingFlag);
// A UTC file time as the list shows its date ("15 十二月 2026"); empty for 0.
QString UtcDateText(quint32 low, quint32 high);
// The added time, which is already local wall-clock time: shown without any conversion.
QString LocalDateText(quint32 low, quint32 high);

} // namespace RowLoading
