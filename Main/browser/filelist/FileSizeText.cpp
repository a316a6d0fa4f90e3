/*
 * Turns a 64-bit size, given as two 32-bit halves, into whole-number text in B, KB, MB or GB, each
 * unit 1024 times the last.
 */
#include "browser/filelist/FileSizeText.h"

#include <cmath>

namespace {

QString rounded(double value, const char* unit)
{
    return QStringLiteral("%1 %2").arg(static_cast<qint64>(std::llround(value))).arg(QLatin1String(unit));
}

} // namespace

QString FormatFileSize(quint32 high, quint32 low)
{
    if (high != 0) {
        // Only sizes of 4 GB and over get here: high 1, low 0 is 4294967296 bytes, shown as "4
        // GB".
        const double size = static_cast<double>((static_cast<quint64>(high) << 32) | low);
        return rounded(size / 1073741824.0, "GB");
    }
    if (low < 1024u)
        return rounded(low, "B");
    // 1536 bytes give 1.5, and llround rounds half away from zero, so "2 KB".
    if (low < 1048576u)
        return rounded(low / 1024.0, "KB");
    return rounded(low / 1048576.0, "MB");
}

QString& FormatFileSize(quint32 high, quint32 low, QString& out)
{
    out = FormatFileSize(high, low);
    return out;
}
