#include "transfer/UnmarkedText.h"

#include <QList>
#include <QStringDecoder>

#include <iconv.h>

namespace {

bool IsAccentedLatinLetter(char32_t c)
{
    return c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7;
}

bool IsAsciiLetter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether valid UTF-8 text is more likely meant as UTF-8 than as GBK.
bool ReadsAsUtf8(const QString& text)
{
    const QList<uint> codes = text.toUcs4();
    qsizetype i = 0;
    while (i < codes.size()) {
        const char32_t c = codes.at(i);
        if (c < 0x80 || c >= 0x800) {
            ++i;
            continue;
        }
        // A run of two-byte characters counts as Latin text only when all of it is accented
        // letters and an ASCII letter stands beside it.
        const qsizetype start = i;
        while (i < codes.size() && codes.at(i) >= 0x80 && codes.at(i) < 0x800) {
            if (!IsAccentedLatinLetter(codes.at(i)))
                return false;
            ++i;
        }
        const bool letterBefore = start > 0 && IsAsciiLetter(codes.at(start - 1));
        const bool letterAfter = i < codes.size() && IsAsciiLetter(codes.at(i));
        if (!letterBefore && !letterAfter)
            return false;
    }
    return true;
}

} // namespace

QByteArray ConvertEncoding(const char* to, const char* from, const QByteArray& bytes)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return QByteArray();
    QByteArray output;
    output.resize(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* out = output.data();
    size_t outLeft = size_t(output.size());
    const size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (result == size_t(-1))
        return QByteArray();
    output.resize(output.size() - qsizetype(outLeft));
    return output.isNull() ? QByteArray("") : output;
}

QString DecodeUnmarkedText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString asUtf8 = utf8(bytes);
    const bool validUtf8 = !utf8.hasError();
    if (validUtf8 && ReadsAsUtf8(asUtf8))
        return asUtf8;
    // CP936 after GB18030 for the one byte it has alone (0x80, the euro sign).
    QByteArray converted = ConvertEncoding("UTF-8", "GB18030", bytes);
    if (converted.isNull())
        converted = ConvertEncoding("UTF-8", "CP936", bytes);
    if (!converted.isNull())
        return QString::fromUtf8(converted);
    return asUtf8;
}
