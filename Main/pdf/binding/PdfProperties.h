#pragma once

#include "pdf/binding/PdfInfoRecord.h"

#include <QString>

// Reads title, author, subject, keywords and the minor version of a PDF file into the record
// through an own component instance. The texts are emptied and the version set to 6 first; a file
// that does not load keeps them so. False only when the component is not usable.
bool ReadPdfProperties(const QString& path, PdfInfoRecord& record);
// The store's name for the same reading: 1 when the component was usable, 0 otherwise.
int ReadPdfInformation(const QString& path, PdfInfoRecord& record);

// Writes the record's title, author, subject and keywords into the PDF file, and its version when
// that is higher than the file's (a version is never lowered). True only when the file loaded and
// was saved; a file that does not load is never written.
bool WritePdfProperties(const QString& path, const PdfInfoRecord& record);
