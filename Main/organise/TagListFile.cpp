/*
 * Converts a list of tag names to and from the bytes of a tag list file, and reads or writes such
 * files. Encoding joins the names with CR LF and converts the UTF-8 result to GB18030 through
 * iconv. Decoding chooses UTF-8 when there is a byte-order mark or when the bytes decode without
 * error. Otherwise it uses GB18030, and falls back to the local 8-bit codec if iconv fails. The
 * file functions wrap these two conversions and report any failure as a translated error text.
 */
#include "TagListFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <iconv.h>

#include <cerrno>

namespace {

// iconv between the program's UTF-8 and GB18030; null on a conversion error.
QByteArray convert(const char* to, const char* from, const QByteArray& input)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return QByteArray();
    QByteArray output;
    // Four output bytes per input byte plus 16, so 3 input bytes get 28. iconv is called only
    // once, so output that does not fit makes the call fail and the result is null.
    output.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    char* out = output.data();
    size_t outLeft = size_t(output.size());
    const size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (result == size_t(-1))
        return QByteArray();
    // Keeps only the bytes that were written: the buffer size minus what iconv left unused in
    // outLeft.
    output.resize(output.size() - qsizetype(outLeft));
    // Null means failure, so an empty conversion must still come back as a non-null empty array.
    return output.isNull() ? QByteArray("") : output;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("TagListFile", text);
}

} // namespace

QByteArray EncodeTagList(const QStringList& names)
{
    // An empty list gives an empty, non-null result, which WriteTagListFile still writes as an
    // empty file.
    return convert("GB18030", "UTF-8", names.join(QStringLiteral("\r\n")).toUtf8());
}

QStringList DecodeTagList(const QByteArray& bytes)
{
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // The three-byte mark is dropped, and the rest is read as UTF-8 without checking for
        // errors.
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        // A stateful decoder is used because, unlike fromUtf8, it reports invalid sequences
        // through hasError.
        text = utf8(bytes);
        if (utf8.hasError()) {
            const QByteArray converted = convert("UTF-8", "GB18030", bytes);
            // If iconv also fails, the local 8-bit codec is used, so decoding never yields nothing
            // for non-empty input.
            text = converted.isNull() ? QString::fromLocal8Bit(bytes) : QString::fromUtf8(converted);
        }
    }
    QStringList names;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Splitting on LF and then dropping a trailing CR accepts both CR LF and bare LF files.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Lines that are only blanks are dropped, but the kept names keep their leading and
        // trailing spaces.
        if (!line.trimmed().isEmpty())
            names << line;
    }
    return names;
}

bool ReadTagListFile(const QString& path, QStringList& names, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = tr("无法打开文件 %1").arg(path);
        return false;
    }
    names = DecodeTagList(file.readAll());
    return true;
}

bool WriteTagListFile(const QString& path, const QStringList& names, QString& error)
{
    const QByteArray bytes = EncodeTagList(names);
    QSaveFile file(path);
    // A failed encoding stops before the file is opened, and commit replaces the target only when
    // the whole write succeeded.
    if (bytes.isNull() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        error = tr("无法写入文件 %1").arg(path);
        return false;
    }
    return true;
}
