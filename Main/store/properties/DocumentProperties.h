#pragma once

#include <QHash>
#include <QString>

class CTFiles;
enum class SummaryWrite;

// Filling a file's record from the disk, and writing its properties back. The six fill flags of
// the record choose which properties are read from a non-PDF file and which are written.

// Document properties, automatic metadata, disk facts, missing flag and file type of the
// record's Path. True. typeIds, when given, keeps the file type ids of one run by extension.
bool FillFromDisk(CTFiles& record, QHash<QString, int>* typeIds = nullptr);
// Empties the six texts and reads them from the file: PDF files (".pdf" in any letter case)
// through the PDF component, others from their summary properties. False when a non-PDF file
// has no readable property storage.
bool ReadDocumentInfo(CTFiles& record);
// Title from the file name, author from the login name, tags and subject from the folders, as
// the "AutoGenerate" options say. True.
bool AutoGenerateMetadata(CTFiles& record);
// Writes the flagged properties that differ from the file's own into the file: a PDF file through
// the PDF component's save, OOXML and ODF packages through their core properties. Empty texts
// never replace a property; nothing is written when nothing differs. Classic Office files are
// refused; plain files have nothing to write.
SummaryWrite WriteDocumentProperties(CTFiles& record);
// The same; true only when the file was written.
bool WriteSummaryProperties(CTFiles& record);
