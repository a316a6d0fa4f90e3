/*
 * Parses PELLAM_VERSION, or 1.0.1817.57225 when the build defines none, into four integers; a
 * string of any other shape leaves the outputs untouched.
 */
#include "options/ModuleVersion.h"

#include <QStringList>

#ifndef PELLAM_VERSION
#define PELLAM_VERSION "1.0.1817.57225"
#endif

void GetModuleVersion(int& a, int& b, int& c, int& d)
{
    const QStringList parts = QStringLiteral(PELLAM_VERSION).split(QLatin1Char('.'));
    if (parts.size() != 4)
        return; // no version: the numbers stay as they were
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return;
    }
    a = numbers[0];
    b = numbers[1];
    c = numbers[2];
    d = numbers[3];
}

QString GetModuleVersionString(const QString& text)
{
    int a = 0, b = 0, c = 0, d = 0;
    GetModuleVersion(a, b, c, d);
    // When the version does not parse, the result is text followed by 0.0.0.0.
    return text + QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d);
}
