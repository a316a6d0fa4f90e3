#pragma once

#include <QStringList>

class CTFiles;
struct DialogSeams;
struct LibraryContext;

// After an information dialog stored a row: its flagged properties (a flagged empty one clears
// the property) go into the file itself, except in a repository-mode library, whose stored
// copies change through their rows only. The path of a file that kept its old properties is
// added to notWritten.
void WriteEditedProperties(LibraryContext& context, CTFiles& record, QStringList& notWritten);

// Tells which files kept their old properties; nothing when none did.
void TellPropertiesNotWritten(DialogSeams& seams, const QStringList& notWritten);
