#pragma once

#include <QHash>
#include <QString>

class CTFiles;
struct WIN32_FIND_DATAW;
class IDocumentPropertyAccess;
class IStoreHost;
enum class SummaryWrite;

// Filling a file's record from the disk, and writing its properties back. The six fill flags of
// the record choose which properties are read from a non-PDF file and which are written. The file
// formats are the caller's access; the options are its host's.

// Document properties, automatic metadata, disk facts, missing flag and file type of the
// record's Path. True. typeIds, when given, keeps the file type ids of one run by extension.
// found, when given, is the file's find data read just before: the disk facts are taken from it
// unless reading or writing the properties opened the file. namedAs, when given, is the path the
// file will have (a repository copy still under its temporary name): names are taken from it.
bool FillFromDisk(CTFiles& record, IDocumentPropertyAccess& access, IStoreHost& host,
                  QHash<QString, int>* typeIds = nullptr, const WIN32_FIND_DATAW* found = nullptr,
                  const QString& namedAs = QString());
// Empties the six texts and reads them from the file: PDF files (".pdf" in any letter case)
// through the access, others from their summary properties. A PDF carries no category or
// comments: the record keeps its own. False when a non-PDF file has no readable property storage.
bool ReadDocumentInfo(CTFiles& record, IDocumentPropertyAccess& access);
// Title from the file name, author from the login name, tags and subject from the folders, as
// the "AutoGenerate" options say. True when the generated texts were handed on to be written
// into the file. namedAs as for FillFromDisk.
bool AutoGenerateMetadata(CTFiles& record, IDocumentPropertyAccess& access, IStoreHost& host,
                          const QString& namedAs = QString());
// Writes the flagged properties that differ from the file's own into the file through the access:
// a PDF file its document information, OOXML and ODF packages their core properties. Empty texts
// never replace a property; nothing is written when nothing differs. Classic Office files are
// refused; plain files have nothing to write.
SummaryWrite WriteDocumentProperties(CTFiles& record, IDocumentPropertyAccess& access);
// The same; true only when the file was written.
bool WriteSummaryProperties(CTFiles& record, IDocumentPropertyAccess& access);
// Writes all six properties of a loaded library row, its library tags as the keywords, into the
// file at path: the row's own file, or a copy of it that has no row. The record then names path.
SummaryWrite WriteRowProperties(CTFiles& row, const QString& path, IDocumentPropertyAccess& access);
