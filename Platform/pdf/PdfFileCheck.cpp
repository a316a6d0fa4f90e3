#include "Platform/pdf/PdfFileCheck.h"

#include "Platform/pdf/PdfCodes.h"

#include <QFile>
#include <QFileInfo>

namespace PdfFileCheck {

namespace {

constexpr qint64 kHeaderSearchBytes = 1 << 20;

} // namespace

int check(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return PdfCodes::FileNotReadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PdfCodes::FileNotReadable;
    // Mail gateways and download scripts put their headers before the PDF; both libraries find the
    // file's objects behind them all the same, so the header is looked for well past 1024 bytes.
    return file.read(kHeaderSearchBytes).contains("%PDF-") ? PdfCodes::NoError : PdfCodes::NotPdf;
}

} // namespace PdfFileCheck
