#pragma once

#include "store/properties/SummaryProperties.h"

#include <QString>

// Reads the properties of the file at path (Office and OpenDocument types, told by their
// extension and then by their content). False when the file has no property storage that can be
// read (missing, unreadable, or a type without a reader); the record is then empty.
// True with empty texts when the storage exists but holds no summary.
bool ReadSummaryProperties(const QString& path, SummaryProperties& properties);
// Whether the file's type (its extension) is one that carries summary properties; other files
// are never opened by the reader.
bool MayHaveSummaryProperties(const QString& path);
