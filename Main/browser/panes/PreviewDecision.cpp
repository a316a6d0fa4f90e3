/*
 * Decides from a path and file system facts what kind of preview a file gets, and decodes the
 * first bytes of a text file for that preview. DecodePreviewText tries a byte order mark first,
 * then a UTF-16 guess when the bytes hold a zero, then strict UTF-8. Last, it falls back to
 * GB18030 through iconv. ReadTextForPreview reads at most kPreviewTextBytes and tells the decoder
 * whether those bytes reach the file's end, so a character cut off by the limit can be dropped.
 */
#include "browser/panes/PreviewDecision.h"
#include "store/dbfiles/HeldDatabaseFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>

#include <iconv.h>

#include <cerrno>

namespace {

const char* const kTextExtensions[] = {".txt", ".inf", ".xml", ".html", ".htm", ".asp", ".c",   ".h",  ".cpp",
                                       ".rc",  ".php", ".pl",  ".cs",   ".css", ".js",  ".jsp", ".ini"};

bool IsImageSuffix(const QString& suffix)
{
    if (suffix.isEmpty())
        return false;
    // The format list is read once; a suffix matches when its lowercase Latin-1 bytes equal one of
    // Qt's reader format names.
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return formats.contains(suffix.toLower().toLatin1());
}

// Bytes at the end that start a UTF-8 sequence the head cut short.
int CutSequenceLength(const QByteArray& bytes)
{
    const int size = int(bytes.size());
    // Walks back at most four bytes to the lead byte. A tail ending E4 B8 finds the three-byte
    // lead E4 two bytes back and returns 2, while a complete sequence or a plain ASCII last byte
    // returns 0.
    for (int back = 1; back <= qMin(4, size); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: the lead is further back
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

QString DecodeUtf16(const QByteArray& bytes, bool bigEndian)
{
    // The division leaves out an odd last byte.
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned char first = data[2 * i], second = data[2 * i + 1];
        text[i] = QChar(bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first));
    }
    // A surrogate pair cut at the end leaves half a character.
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

// GB18030 through iconv; an invalid byte becomes U+FFFD and a character cut at the end is dropped.
QString DecodeGb18030(const QByteArray& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes);
    QByteArray utf8;
    utf8.reserve(bytes.size() * 2);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char buffer[4096];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
        utf8.append(buffer, qsizetype(out - buffer));
        // E2BIG only means the buffer filled; the loop goes on with the input that is left.
        if (done != size_t(-1) || errno == E2BIG)
            continue;
        if (errno != EILSEQ)
            break; // EINVAL: an incomplete character at the end
        utf8.append("\xEF\xBF\xBD");
        // Invalid bytes are skipped one at a time, so the rest of the input still decodes.
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    return QString::fromUtf8(utf8);
}

// 16-bit text without a mark: Latin text in it has a zero in every other byte.
PreviewTextEncoding GuessUtf16(const QByteArray& bytes)
{
    const qsizetype pairs = bytes.size() / 2;
    if (pairs < 2)
        return PreviewTextEncoding::Binary;
    qsizetype zeroEven = 0, zeroOdd = 0;
    for (qsizetype i = 0; i < pairs * 2; i += 2) {
        zeroEven += bytes[i] == '\0';
        zeroOdd += bytes[i + 1] == '\0';
    }
    // Little-endian Latin text has its zeros at odd offsets. With 100 pairs, 30 odd zeros and 2
    // even ones, 30 × 4 ≥ 100 and 2 × 8 < 30, so the bytes read as UTF-16LE; zeros mixed on both
    // sides read as binary.
    if (zeroOdd * 4 >= pairs && zeroEven * 8 < zeroOdd)
        return PreviewTextEncoding::Utf16LE;
    if (zeroEven * 4 >= pairs && zeroOdd * 8 < zeroEven)
        return PreviewTextEncoding::Utf16BE;
    return PreviewTextEncoding::Binary;
}

} // namespace

bool IsTextLikePath(const QString& path)
{
    for (const char* extension : kTextExtensions) {
        if (path.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

PreviewKind DecidePreview(const QString& path, bool renderOption)
{
    if (!renderOption || path.size() <= 4)
        return PreviewKind::Keep;
    const QFileInfo info(path);
    if (!info.exists())
        return PreviewKind::Missing;
    // Folders, pipes and devices are never opened: a pipe would block the reader.
    if (!info.isFile())
        return PreviewKind::Other;
    // Text extensions are tried before PDF and images, so a name in the text list always previews
    // as text.
    if (IsTextLikePath(path))
        return PreviewKind::Text;
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return PreviewKind::Pdf;
    // An image above the size limit, or one Qt cannot read, falls through to Other.
    if (IsImageSuffix(info.suffix()) && info.size() <= kPreviewImageBytesLimit)
        return PreviewKind::Image;
    return PreviewKind::Other;
}

PreviewText DecodePreviewText(const QByteArray& head, bool complete)
{
    PreviewText result;
    struct Mark
    {
        QByteArray bytes;
        PreviewTextEncoding encoding;
    };
    static const Mark marks[] = {
        {QByteArrayLiteral("\xEF\xBB\xBF"), PreviewTextEncoding::Utf8Bom},
        {QByteArrayLiteral("\xFF\xFE"), PreviewTextEncoding::Utf16LE},
        {QByteArrayLiteral("\xFE\xFF"), PreviewTextEncoding::Utf16BE},
    };
    for (const Mark& mark : marks) {
        if (!head.startsWith(mark.bytes))
            continue;
        result.encoding = mark.encoding;
        // Any byte order mark, even UTF-8's, marks the page as needing the CJK fonts.
        result.cjk = true;
        QByteArray rest = head.mid(mark.bytes.size());
        if (mark.encoding == PreviewTextEncoding::Utf8Bom) {
            if (!complete)
                rest.chop(CutSequenceLength(rest));
            result.text = QString::fromUtf8(rest);
        } else {
            // UTF-16 needs no chop for an incomplete head: DecodeUtf16 already drops an odd byte
            // and a trailing high surrogate.
            result.text = DecodeUtf16(rest, mark.encoding == PreviewTextEncoding::Utf16BE);
        }
        return result;
    }

    // Zeros are taken as UTF-16 without a mark, or else as binary, whose text stays empty.
    if (head.contains('\0')) {
        result.encoding = GuessUtf16(head);
        if (result.encoding != PreviewTextEncoding::Binary) {
            result.cjk = true;
            result.text = DecodeUtf16(head, result.encoding == PreviewTextEncoding::Utf16BE);
        }
        return result;
    }

    QByteArray bytes = head;
    if (!complete)
        bytes.chop(CutSequenceLength(bytes));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        // If each byte decoded to one character, every byte was ASCII; an empty head counts as
        // ASCII too.
        const bool ascii = text.size() == bytes.size();
        result.encoding = ascii ? PreviewTextEncoding::Ascii : PreviewTextEncoding::Utf8;
        result.cjk = !ascii;
        result.text = std::move(text);
        return result;
    }
    result.encoding = PreviewTextEncoding::Gb18030;
    result.cjk = true;
    // GB18030 gets the whole head unchopped, because its decoder drops a character cut at the end.
    result.text = DecodeGb18030(head);
    return result;
}

bool ReadTextForPreview(QIODevice& device, PreviewText& text)
{
    if (!device.isReadable())
        return false;
    QByteArray head(kPreviewTextBytes, Qt::Uninitialized);
    qint64 got = 0;
    // A device may answer in pieces; stop at its end or at the limit.
    while (got < kPreviewTextBytes) {
        const qint64 n = device.read(head.data() + got, kPreviewTextBytes - got);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
    }
    head.resize(got);
    // A read that fills exactly the limit still counts as complete when the device has nothing
    // more.
    const bool complete = got < kPreviewTextBytes || device.atEnd();
    text = DecodePreviewText(head, complete);
    return true;
}

bool ReadTextForPreview(const QString& path, PreviewText& text)
{
    QFile file(path);
    // An open database is never read with a descriptor of our own (it would drop the locks on it).
    if (IsHeldDatabaseFile(path) || !file.open(QIODevice::ReadOnly))
        return false;
    return ReadTextForPreview(file, text);
}
