#pragma once

#include <QByteArray>
#include <QString>

// Texts that do not say their encoding: tag lists written by other tools and zip entry names
// without the UTF-8 flag. They come from Windows in CP936 (GBK, of which GB18030 is the
// superset) or from Linux and macOS in UTF-8, and many short GBK texts are valid UTF-8 too.

// bytes converted from one iconv encoding to another; a null array on any conversion error.
QByteArray ConvertEncoding(const char* to, const char* from, const QByteArray& bytes);

// The text of bytes: after a UTF-8 byte-order mark, UTF-8; bytes that are not valid UTF-8,
// GB18030. Bytes valid both ways are UTF-8 only when what is not ASCII reads as three- or
// four-byte UTF-8 (Chinese, Japanese, symbols) or as accented Latin letters beside ASCII letters
// (café); GBK Chinese read as UTF-8 gives two-byte Greek, Cyrillic or Hebrew instead, so
// otherwise they are GB18030. Bytes that are neither are read as UTF-8 with replacement
// characters.
QString DecodeUnmarkedText(const QByteArray& bytes);
