/*
 * Turns raw answers of the PDF component into display texts: a PDF date text into a fixed layout,
 * and a security analysis answer into a translated label. The labels stay untranslated in the
 * table and are translated only when looked up, under the same context as the date fallback.
 */
#include "pdf/binding/PdfInformationTexts.h"

#include "pdf/binding/PdfLibraryDispatch.h"
#include "pdf/binding/TextToInt.h"

#include <QCoreApplication>

namespace {
constexpr char kContext[] = "PdfInformationTexts";
}

const std::array<const char*, 13> AnalysisTexts = {
    QT_TRANSLATE_NOOP("PdfInformationTexts", "无"),
    QT_TRANSLATE_NOOP("PdfInformationTexts", "Adobe 标准安全"),
    QT_TRANSLATE_NOOP("PdfInformationTexts", "不"),
    QT_TRANSLATE_NOOP("PdfInformationTexts", "是"),
    QT_TRANSLATE_NOOP("PdfInformationTexts", "完全允许"),
    QT_TRANSLATE_NOOP("PdfInformationTexts", "不允许"),
    QT_TRANSLATE_NOOP("PdfInformationTexts", "允许"),
    QT_TRANSLATE_NOOP("PdfInformationTexts", "40-bit RC4 (Acrobat 3.x, 4.x)"),
    QT_TRANSLATE_NOOP("PdfInformationTexts", "128-bit RC4 (Acrobat 5.x)"),
    QT_TRANSLATE_NOOP("PdfInformationTexts", "未知"),
    QT_TRANSLATE_NOOP("PdfInformationTexts", "低分辨率"),
    QT_TRANSLATE_NOOP("PdfInformationTexts", "空白的"),
    QT_TRANSLATE_NOOP("PdfInformationTexts", "128-bit AES (Acrobat 7.x)"),
};

QString FormatPdfDate(const QString& date)
{
    // Lowercasing lets the prefix test accept both "D:" and "d:" and leaves the digits unchanged.
    // The fields are cut at fixed offsets: year 2-5, month 6-7, day 8-9, hours 10-11, minutes
    // 12-13 and seconds 14-15. A mid() past the end just gives an empty part.
    const QString lower = date.toLower();
    if (!lower.startsWith(QLatin1String("d:")))
        return QCoreApplication::translate(kContext, "Unknown date");
    const auto part = [&lower](qsizetype from, qsizetype length) { return lower.mid(from, length); };
    return part(6, 2) + u' ' + part(8, 2) + u' ' + part(2, 4) + QLatin1String(", ") + part(10, 2) + u':' +
           part(12, 2) + u':' + part(14, 2);
}

QString GetAnalysisText(CPdfLibraryDispatch& pdf, int analysisId, int key)
{
    // An empty or non-numeric answer reads as 0, which also selects the first label.
    const int answer = TextToInt(pdf.GetAnalysisInfo(analysisId, key + 20));
    const std::size_t index =
        answer >= 0 && std::size_t(answer) < AnalysisTexts.size() ? std::size_t(answer) : 0;
    return QCoreApplication::translate(kContext, AnalysisTexts[index]);
}
