#pragma once

#include "pdf/binding/PdfInfoRecord.h"

#include <QString>

class CLibraryDatabase;
class IStoreHost;
struct ConversionTarget;

// Where a converted PDF goes and how it reaches the library; the image road and the printer road
// file their PDFs the same way.
namespace ConvertedPdfFiling {

// folder/title.pdf, or the first of title(1).pdf, title(2).pdf, ... that no file takes: an existing
// file is never overwritten, and no name is taken that a row of the library names (a missing
// file's) or that no write may replace (WriteTargetRefusal). folder ends with "/".
QString FreePdfPath(const QString& folder, const QString& title, CLibraryDatabase* library = nullptr);

// The folder of the temporary PDFs of a repository-mode library ("Pellam Document/Conversion/"
// in the data home), created when missing; empty when it cannot be made.
QString ConversionFolder();

// Where the PDF of a source is written: beside the source in a direct-mode library, in the
// conversion folder in a repository-mode one; a free name (FreePdfPath). Empty when no folder.
QString OutputPath(const QString& sourcePath, const QString& name, bool repositoryMode,
                   CLibraryDatabase* library = nullptr);

// Writes the record's document information into the PDF at pdfPath and adds it to the library
// with the record's texts (title, author, subject, comments; keywords as tags) and collection
// (-1 for none). In repository mode the PDF is imported quietly and then removed (the repository
// keeps its own copy). When nothing was added the message names the record. Returns the number of
// files added, -1 when adding raised.
int FileInLibrary(const QString& pdfPath, const PdfInfoRecord& record, int collectionId,
                  const ConversionTarget& target, IStoreHost& host);

} // namespace ConvertedPdfFiling
