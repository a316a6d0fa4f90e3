// libFuzzer target: any bytes, opened and read through both halves of the component.
#include "Platform/pdf/PdfComponent.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The directory is static, made once per process, and each input overwrites the same
    // input.pdf.
    static QTemporaryDir dir;
    const QString path = dir.filePath("input.pdf");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    PdfComponent pdf;
    if (pdf.LoadFromFile(path, QString()) == 1) {
        for (int key = 0; key <= 8; ++key)
            pdf.GetInformation(key);
        pdf.PageCount();
        pdf.GetCustomKeys(1);
        const int d = pdf.GetOpenActionDestination();
        pdf.GetDestValue(d, 5);
        pdf.GetPageMode();
        pdf.GetViewerPreferences(7);
        for (int i = 1, n = pdf.FindFonts(); i <= n; ++i) {
            pdf.SelectFont(pdf.GetFontID(i));
            pdf.FontType();
        }
    }
    pdf.GetAnalysisInfo(pdf.AnalyseFile(path, QString()), 23);
    const int h = pdf.DAOpenFile(path, QString());
    if (h) {
        const int pages = pdf.DAGetPageCount(h);
        // Only the first three pages are read, drawn at 36 dpi to keep each render small.
        for (int page = 1; page <= pages && page <= 3; ++page) {
            pdf.DAGetPageWidth(h, page);
            pdf.DARenderPageToVariant(h, page, 0, 36);
            pdf.DAExtractPageText(h, page, 7);
        }
    }
    // libFuzzer expects 0 for every input, whatever the component answered.
    return 0;
}
