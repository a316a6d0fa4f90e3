#include "Platform/pdf/PdfFileCheck.h"

#include "Platform/pdf/PdfCodes.h"

#include <QFile>
#include <QFileInfo>

namespace PdfFileCheck {

int check(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return PdfCodes::FileNotReadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PdfCodes::FileNotReadable;
    return file.read(1024).contains("%PDF-") ? PdfCodes::NoError : PdfCodes::NotPdf;
}

} // namespace PdfFileCheck
