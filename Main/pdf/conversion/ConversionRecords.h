#pragma once

#include "pdf/binding/PdfInfoRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct LibraryContext;

// The records of the files that a conversion run takes.
namespace ConversionRecords {

// One record per path: the name from the path, the texts empty, fast web view 1, version 6.
std::vector<PdfInfoRecord> FromPaths(const QStringList& paths);

// One record per library file, read by id from the library (never from the rows a list happened
// to load): path, name, title, author, subject, the tags as keywords and the comments. Files whose
// row is gone, or that isConvertible refuses (when given), are left out.
std::vector<PdfInfoRecord> FromFileIds(LibraryContext& context, const QList<int>& fileIds,
                                       const std::function<bool(const QString& path)>& isConvertible = {});

} // namespace ConversionRecords
