#include "transfer/TagListFile.h"

#include "store/dbfiles/HeldDatabaseFiles.h"
#include "store/tables/RowFileRefusal.h"
#include "transfer/UnmarkedText.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("TagListFile", text);
}

// A line longer than this is no tag anybody typed: a wrong or hostile file.
constexpr qsizetype kMaxTagNameLength = 255;

} // namespace

QByteArray EncodeTagList(const QStringList& names)
{
    return ConvertEncoding("GB18030", "UTF-8", names.join(QStringLiteral("\r\n")).toUtf8());
}

bool DecodeTagList(const QByteArray& bytes, QStringList& names, QString& error)
{
    names.clear();
    QString text;
    const bool littleEndian = bytes.startsWith("\xFF\xFE");
    if (littleEndian || bytes.startsWith("\xFE\xFF")) {
        const QByteArray body = bytes.mid(2);
        QStringDecoder utf16(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = utf16(body);
        if (body.size() % 2 != 0 || utf16.hasError() || !text.isValidUtf16()) {
            error = tr("文件不是有效的 UTF-16 文本");
            return false;
        }
    } else {
        text = DecodeUnmarkedText(bytes);
    }
    QStringList read;
    qsizetype start = 0;
    int lineNumber = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        const QString line = text.mid(start, end - start);
        ++lineNumber;
        // A tab is a blank some editors put into names; every other control character is junk
        // (or another encoding read wrongly) and would make a tag nobody can type.
        for (const QChar c : line) {
            if (c.category() == QChar::Other_Control && c != QLatin1Char('\t')) {
                error = tr("第 %1 行的标签名称含有控制字符").arg(lineNumber);
                return false;
            }
        }
        if (line.size() > kMaxTagNameLength) {
            error =
                tr("第 %1 行的标签名称过长：标签名称最多 %2 个字符").arg(lineNumber).arg(kMaxTagNameLength);
            return false;
        }
        if (!line.trimmed().isEmpty())
            read << line;
        if (end + 1 < text.size() && text.at(end) == QLatin1Char('\r') &&
            text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    names = read;
    return true;
}

bool ReadTagListFile(const QString& path, QStringList& names, QString& error)
{
    // Non-blocking, so that a named pipe cannot hold the window until something writes to it;
    // only a regular file is read at all. An open database is not opened: closing the descriptor
    // would drop the process's locks on it.
    if (IsHeldDatabaseFile(path)) {
        error = tr("无法打开文件 %1：它是打开的文件库").arg(path);
        return false;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = tr("无法打开文件 %1").arg(path);
        return false;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = tr("无法打开文件 %1：不是普通文件").arg(path);
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = tr("无法打开文件 %1").arg(path);
        return false;
    }
    const QString tooLarge = tr("文件 %1 过大：标签列表最多 %2 MB").arg(path).arg(kMaxTagListBytes >> 20);
    if (st.st_size > kMaxTagListBytes) {
        error = tooLarge;
        return false;
    }
    // The file may have grown since it was looked at: one byte more than the bound tells.
    const QByteArray bytes = file.read(kMaxTagListBytes + 1);
    if (bytes.size() > kMaxTagListBytes) {
        error = tooLarge;
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        error = tr("无法读取文件 %1").arg(path);
        return false;
    }
    QString decodeError;
    if (!DecodeTagList(bytes, names, decodeError)) {
        error = tr("无法导入标签列表 %1：%2").arg(path, decodeError);
        return false;
    }
    return true;
}

bool WriteTagListFile(const QString& path, const QStringList& names, QString& error,
                      CLibraryDatabase* library)
{
    if (const QString refusal = WriteTargetRefusal(library, path); !refusal.isEmpty()) {
        error = refusal;
        return false;
    }
    const QByteArray bytes = EncodeTagList(names);
    QSaveFile file(path);
    if (bytes.isNull() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        error = tr("无法写入文件 %1").arg(path);
        return false;
    }
    return true;
}
