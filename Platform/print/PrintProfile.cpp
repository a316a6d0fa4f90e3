/*
 * Keeps the PDF printer's profile values and PDF-making options in one QSettings group and turns
 * the making options into a LibreOffice --convert-to argument. Write and Read use the same keys,
 * so a round trip returns equal values. Read and ReadMakingOptions supply defaults for missing
 * entries, so an empty profile still yields usable values. ConvertToArgument picks an export
 * filter from the file's suffix and packs the image and font choices as JSON filter data after it.
 */
#include "Platform/print/PrintProfile.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace PrintProfile {

bool Write(QSettings& settings, const PrintProfileValues& values)
{
    // Every key below sits inside kSettingsGroup; beginGroup and endGroup must stay paired or
    // later settings calls land under the wrong prefix.
    settings.beginGroup(kSettingsGroup);
    settings.setValue(QStringLiteral("Document Author"), values.author);
    settings.setValue(QStringLiteral("Document Keywords"), values.keywords);
    settings.setValue(QStringLiteral("Document Subject"), values.subject);
    settings.setValue(QStringLiteral("Document Title"), values.title);
    settings.setValue(QStringLiteral("CollectionID"), values.collectionId);
    settings.setValue(QStringLiteral("Path"), values.path);
    settings.setValue(QStringLiteral("Internal"), values.internal);
    settings.endGroup();
    // Flushes to storage so that another reader of the same settings sees the values at once;
    // status() is only meaningful after this.
    settings.sync();
    // Status can be NoError on read-only storage, so isWritable is checked as well.
    return settings.status() == QSettings::NoError && settings.isWritable();
}

PrintProfileValues Read(QSettings& settings)
{
    PrintProfileValues values;
    settings.beginGroup(kSettingsGroup);
    values.author = settings.value(QStringLiteral("Document Author")).toString();
    values.keywords = settings.value(QStringLiteral("Document Keywords")).toString();
    values.subject = settings.value(QStringLiteral("Document Subject")).toString();
    values.title = settings.value(QStringLiteral("Document Title")).toString();
    // A missing id reads as -1, the "no collection" value, not as 0.
    values.collectionId = settings.value(QStringLiteral("CollectionID"), -1).toInt();
    values.path = settings.value(QStringLiteral("Path")).toString();
    // A missing "Internal" reads as 1, matching the struct's default.
    values.internal = settings.value(QStringLiteral("Internal"), 1).toInt();
    settings.endGroup();
    return values;
}

PdfMakingOptions ReadMakingOptions(QSettings& settings)
{
    PdfMakingOptions options;
    settings.beginGroup(kSettingsGroup);
    bool isNumber = false;
    // The options page stores the choice as text, e.g. "1". toInt with isNumber rejects
    // non-numbers, and the range check keeps only Compression (0) to None (4); "7" or "x" leaves
    // the default Compression.
    const int graphics = settings.value(QStringLiteral("Graphics Configuration")).toString().toInt(&isNumber);
    if (isNumber && graphics >= PdfMakingOptions::Compression && graphics <= PdfMakingOptions::None)
        options.graphics = graphics;
    const auto flag = [&settings](const char* name, bool fallback) {
        const QVariant value = settings.value(QLatin1String(name));
        // A missing key gives the fallback; any stored value other than "0" counts as true, so "1"
        // and "yes" both read as true.
        return value.isValid() ? value.toString() != QLatin1String("0") : fallback;
    };
    options.analyzeUrl = flag("AnalyzeUrl", false);
    options.embedFontSubset = flag("Embed Font Subset", false);
    options.embedAllFonts = flag("Embed All Fonts", true);
    settings.endGroup();
    return options;
}

// Greyscale and Monochrome return false, since ConvertToArgument has no case for them.
bool GraphicsChoiceActs(int graphics)
{
    return graphics == PdfMakingOptions::Compression || graphics == PdfMakingOptions::Downsample ||
           graphics == PdfMakingOptions::None;
}

QString ConvertToArgument(const QString& source, const PdfMakingOptions& options)
{
    // Only the last suffix counts and case is ignored: "a.b.XLSX" gives "xlsx". A file with no
    // suffix gives an empty string and falls through to the writer filter.
    const QString suffix = QFileInfo(source).suffix().toLower();
    static const QStringList sheets = {QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("xlsm"),
                                       QStringLiteral("ods"), QStringLiteral("csv"),  QStringLiteral("xlsb"),
                                       QStringLiteral("xlt"), QStringLiteral("xltx"), QStringLiteral("ots")};
    static const QStringList slides = {QStringLiteral("ppt"),  QStringLiteral("pptx"), QStringLiteral("pps"),
                                       QStringLiteral("ppsx"), QStringLiteral("odp"),  QStringLiteral("pot"),
                                       QStringLiteral("potx"), QStringLiteral("otp")};
    static const QStringList drawings = {QStringLiteral("odg"), QStringLiteral("vsd"), QStringLiteral("vsdx"),
                                         QStringLiteral("otg")};
    // Any suffix not listed, including text documents, uses writer_pdf_Export.
    const QString filter = sheets.contains(suffix)     ? QStringLiteral("calc_pdf_Export")
                           : slides.contains(suffix)   ? QStringLiteral("impress_pdf_Export")
                           : drawings.contains(suffix) ? QStringLiteral("draw_pdf_Export")
                                                       : QStringLiteral("writer_pdf_Export");
    // LibreOffice filter data gives each option as a type plus its value written as a string, e.g.
    // {"type":"boolean","value":"true"}.
    const auto boolean = [](bool value) {
        return QJsonObject{
            {QStringLiteral("type"), QStringLiteral("boolean")},
            {QStringLiteral("value"), value ? QStringLiteral("true") : QStringLiteral("false")}};
    };
    const auto number = [](int value) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("long")},
                           {QStringLiteral("value"), QString::number(value)}};
    };
    QJsonObject data;
    // Greyscale, Monochrome and out-of-range values take the default branch and are exported like
    // Compression.
    switch (options.graphics) {
    case PdfMakingOptions::Downsample:
        data.insert(QStringLiteral("UseLosslessCompression"), boolean(false));
        data.insert(QStringLiteral("Quality"), number(85));
        data.insert(QStringLiteral("ReduceImageResolution"), boolean(true));
        data.insert(QStringLiteral("MaxImageResolution"), number(150));
        break;
    case PdfMakingOptions::None:
        data.insert(QStringLiteral("UseLosslessCompression"), boolean(true));
        data.insert(QStringLiteral("ReduceImageResolution"), boolean(false));
        break;
    default: // Compression, and the choices LibreOffice cannot make
        data.insert(QStringLiteral("UseLosslessCompression"), boolean(false));
        data.insert(QStringLiteral("Quality"), number(90));
        data.insert(QStringLiteral("ReduceImageResolution"), boolean(false));
        break;
    }
    data.insert(QStringLiteral("EmbedStandardFonts"), boolean(options.embedAllFonts));
    // Compact JSON has no line breaks or spaces. For "plan.ods" with None this gives
    // "pdf:calc_pdf_Export:{...}" with three keys: EmbedStandardFonts, ReduceImageResolution false
    // and UseLosslessCompression true.
    return QStringLiteral("pdf:%1:%2")
        .arg(filter, QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
}

} // namespace PrintProfile
