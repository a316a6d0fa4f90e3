#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;

// Pieces the import, export and watched-folder dialogs share.
namespace DialogParts {

// The caption of the dialogs' messages.
QString Caption();
// OK and Cancel with their Chinese texts, accepting and rejecting dialog.
QDialogButtonBox* OkCancel(QDialog* dialog);

} // namespace DialogParts
