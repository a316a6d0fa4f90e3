#pragma once

#include <QString>

struct PdfViewServices;

// The PDF window's writes of its file to a path the user chose (Save As, Export).
namespace PdfFileWrites {

// Why the window's file may not be written to target (PdfViewServices::targetRefusal); empty when
// it may.
QString targetRefusal(const PdfViewServices& services, const QString& libraryPath, const QString& target);

// Export: target becomes a copy of source, replacing a file of the user's there only once the
// copy is whole. The message to show (a refusal or a failure, naming target); empty on success.
QString exportCopy(const PdfViewServices& services, const QString& source, const QString& target,
                   const QString& libraryPath);

} // namespace PdfFileWrites
