/*
 * Builds the PdfInfoRecord list that a conversion run works through, either straight from file
 * paths or from library rows looked up by id. Each record starts from the same defaults.
 */
#include "pdf/conversion/ConversionRecords.h"

#include "store/tables/LibraryContext.h"
#include "store/tables/TFiles.h"
#include "store/tables/TTags.h"

#include <QFileInfo>

namespace ConversionRecords {
namespace {

PdfInfoRecord blankRecord()
{
    // Fast web view 1 and version 6 here, where a plain PdfInfoRecord starts at 0 and 0.
    PdfInfoRecord record;
    record.FastWebView = 1;
    record.MinorVersion = 6;
    return record;
}

} // namespace

std::vector<PdfInfoRecord> FromPaths(const QStringList& paths)
{
    std::vector<PdfInfoRecord> records;
    records.reserve(size_t(paths.size()));
    for (const QString& path : paths) {
        PdfInfoRecord record = blankRecord();
        record.Path = path;
        record.Name = QFileInfo(path).fileName();
        records.push_back(record);
    }
    return records;
}

std::vector<PdfInfoRecord> FromFileIds(LibraryContext& context, const QList<int>& fileIds,
                                       const std::function<bool(const QString& path)>& isConvertible)
{
    std::vector<PdfInfoRecord> records;
    for (const int id : fileIds) {
        // A fresh table object per id, so no field of a previous row carries over.
        CTFiles file(&context);
        if (!file.SelectByID(id) || !file.rowLoaded())
            continue;
        if (isConvertible && !isConvertible(file.Path))
            continue;
        PdfInfoRecord record = blankRecord();
        record.Path = file.Path;
        // An empty stored name falls back to the file name of the path.
        record.Name = file.Name.isEmpty() ? QFileInfo(file.Path).fileName() : file.Name;
        record.Title = file.Title;
        record.Author = file.Author;
        record.Subject = file.Subject;
        record.Comments = file.Comments;
        // The tags text is written straight into Keywords.
        CTTags tags(context.database);
        tags.GetFileTagsText(id, record.Keywords);
        records.push_back(record);
    }
    return records;
}

} // namespace ConversionRecords
