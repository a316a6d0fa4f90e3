/*
 * Thin wrappers over CRegistry's profile for the "Options" section, plus two helpers for the
 * import page.
 */
#include "options/OptionValues.h"

#include "options/Registry.h"

#include "store/files/FileCountLimit.h"

namespace OptionValues {

int readInt(const QString& name, int fallback)
{
    return CRegistry::GetProfileInt(kSection, name, fallback);
}

QString readText(const QString& name, const QString& fallback)
{
    return CRegistry::GetProfileValue(kSection, name, fallback).toString();
}

bool write(const QString& name, const QVariant& value)
{
    auto settings = CRegistry::profile();
    settings->beginGroup(kSection);
    settings->setValue(name, value);
    settings->sync();
    // sync() flushes at once, so status() reflects this write; any error is returned as false.
    return settings->status() == QSettings::NoError;
}

int maximumFiles()
{
    const int stored = readInt(kMaximumFilesOption, 0);
    // Zero, a negative value and a missing key (fallback 0) all give kDefaultFileCountLimit.
    return stored > 0 ? stored : kDefaultFileCountLimit;
}

int leadingNumber(const QString& text)
{
    const QString head = text.left(9).trimmed();
    int at = 0;
    bool negative = false;
    if (at < head.size() && (head.at(at) == QLatin1Char('-') || head.at(at) == QLatin1Char('+')))
        negative = head.at(at++) == QLatin1Char('-');
    int value = 0;
    for (; at < head.size() && head.at(at) >= QLatin1Char('0') && head.at(at) <= QLatin1Char('9'); ++at)
        value = value * 10 + (head.at(at).unicode() - '0');
    return negative ? -value : value;
}

} // namespace OptionValues
