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

namespace PrintProfile {

// The printer's name and its profile key, as the printer knows them.
inline const QString kPrinterName = QStringLiteral("转为PDF添加至沛澜智慧文档管理");
inline const QString kProfileKey =
    QStringLiteral("SOFTWARE/Softland/novaPDF/Printers/Add to Tarnwick PDF as PDF/Profiles/Default Profile");

// Writes the values in their order under the profile key and syncs; false when the settings
// cannot be written.
bool Write(QSettings& settings, const PrintProfileValues& values);
PrintProfileValues Read(QSettings& settings);

} // namespace PrintProfile
