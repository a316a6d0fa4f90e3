#pragma once

#include <QString>
#include <QVariant>

#include "Platform/print/PrintProfile.h"

// The values of the profile's section "Options" as the options dialog reads and stores them. A
// write is synced at once and its result returned, so that a value the profile could not take is
// reported instead of being lost without a word.
namespace OptionValues {

inline const QString kSection = QStringLiteral("Options");
// The virtual printer's profile, read and written by the PDF page: the key the conversion reads.
inline const QString kPrinterProfileKey = PrintProfile::kProfileKey;

int readInt(const QString& name, int fallback);
QString readText(const QString& name, const QString& fallback = QString());
bool write(const QString& name, const QVariant& value);

// "Maximumfiles" as the import page shows it: a value that is not a positive number means 50000.
int maximumFiles();
// The leading decimal number of text (an optional sign, then digits; none gives 0), as the import
// page reads its edit; the first nine characters only, so the number always fits.
int leadingNumber(const QString& text);

} // namespace OptionValues
