#pragma once

#include <QString>

struct LibraryContext;
class IUserInteraction;
class QDialog;
class QDialogButtonBox;

// Pieces the import, export and watched-folder dialogs share.
namespace DialogParts {

// The caption of the dialogs' messages.
QString Caption();
// OK and Cancel with their Chinese texts, accepting and rejecting dialog.
QDialogButtonBox* OkCancel(QDialog* dialog);
// Where the dialogs of a library ask: its host; nowhere without one.
IUserInteraction* UserOf(const LibraryContext* context);
// Runs a dialog that another one opens, through the library's host; rejected without one.
int RunNested(const LibraryContext* context, QDialog& dialog);

} // namespace DialogParts
