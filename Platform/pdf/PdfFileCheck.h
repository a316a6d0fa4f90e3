#pragma once

#include <QString>

namespace PdfFileCheck {

// PdfCodes::NoError for a readable regular file with "%PDF-" in its first MiB, else
// FileNotReadable or NotPdf. Both libraries refuse other files before parsing them.
int check(const QString& path);

} // namespace PdfFileCheck
