#pragma once

#include <QString>

// The summary properties a document file carries about itself: the OLE2 property sets of
// classic Office files and the core properties of OOXML and ODF packages. Reading only: the
// store never writes into a user's non-PDF file.
struct SummaryProperties
{
    QString title;
    QString subject;
    QString author; // several authors joined with ";"
    QString category;
    QString keywords; // several keywords joined with ";"
    QString comments;
};

// Reads the properties of the file at path (Office and OpenDocument types, told by their
// extension and then by their content). False when the file has no property storage that can be
// read (missing, unreadable, or a type without a reader); the record is then empty.
// True with empty texts when the storage exists but holds no summary.
bool ReadSummaryProperties(const QString& path, SummaryProperties& properties);
