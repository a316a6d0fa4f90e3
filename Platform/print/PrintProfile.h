#pragma once

#include <QString>

class QSettings;

// The profile of the PDF printer: the values written before each printed file and read back by
// the service when it files the PDF. Kept in QSettings under the profile key's name.
struct PrintProfileValues
{
    QString author;
    QString keywords;
    QString subject;
    QString title;
    // The chosen collection's id, -1 for none.
    int collectionId = -1;
    // Where the PDF is meant to go: the source's folder, its file title and ".pdf".
    QString path;
    int internal = 1;

    bool operator==(const PrintProfileValues&) const = default;
};

// The options page's choices for making PDFs ("制作 PDF"), kept in the same profile.
struct PdfMakingOptions
{
    enum Graphics
    {
        Compression,
        Downsample,
        Greyscale,
        Monochrome,
        None
    };
    int graphics = Compression;
    bool analyzeUrl = false;
    bool embedFontSubset = false;
    bool embedAllFonts = true;

    bool operator==(const PdfMakingOptions&) const = default;
};

namespace PrintProfile {

// The printer's name and its profile key, as the printer knows them.
inline const QString kPrinterName = QStringLiteral("转为PDF添加至沛澜智慧文档管理");
inline const QString kProfileKey =
    QStringLiteral("SOFTWARE/Softland/novaPDF/Printers/Add to Tarnwick PDF as PDF/Profiles/Default Profile");
// Where the key lives in the program's QSettings: a key outside the program's own profile is kept
// under "HKEY_CURRENT_USER/", as the registry helper of the options dialog keeps it.
inline const QString kSettingsGroup = QStringLiteral("HKEY_CURRENT_USER/") + kProfileKey;

// The making options as the options page stored them ("0" to "4", "0" or "1"); defaults for
// values that are missing or not understood.
PdfMakingOptions ReadMakingOptions(QSettings& settings);

// Whether LibreOffice's PDF export can act on a choice here; the options page greys the others.
bool GraphicsChoiceActs(int graphics);
inline constexpr bool kAnalyzeUrlActs = false;       // LibreOffice keeps a document's own links only
inline constexpr bool kFontSubsetChoiceActs = false; // it always embeds subsets

// The --convert-to argument for source: PDF through the export filter of the LibreOffice module
// that opens such a file, with the options as its filter data (image compression and resolution,
// the standard fonts embedded).
QString ConvertToArgument(const QString& source, const PdfMakingOptions& options);

// Writes the values in their order under the profile key and syncs; false when the settings
// cannot be written.
bool Write(QSettings& settings, const PrintProfileValues& values);
PrintProfileValues Read(QSettings& settings);

} // namespace PrintProfile
