#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class CLibraryDatabase;

// The tag list text file: one tag name per line, lines ended by CR LF, no break after the last
// name. Names are stored in GB18030, which is CP936 (GBK) for every character that CP936 has and
// keeps the few it lacks instead of losing them.

// The largest tag list that is read: 16 MiB holds about a million names, far more than any
// library has tags, and keeps a wrong or hostile file from filling the memory.
constexpr qint64 kMaxTagListBytes = 16 * 1024 * 1024;

// The file's bytes for these names.
QByteArray EncodeTagList(const QStringList& names);
// The names of a file's bytes: UTF-16 when the file starts with a UTF-16 byte-order mark, else
// as DecodeUnmarkedText reads them (so the program's own GB18030 lists come back). Lines end at CR LF, LF or
// CR; lines that are empty or only blanks are left out, the rest keep their text. False with error set
// (naming the line) when a name holds a control character other than a tab, or the UTF-16 text is broken;
// names is then left empty.
bool DecodeTagList(const QByteArray& bytes, QStringList& names, QString& error);

// False with error set when the file cannot be read or written, is no regular file, is larger
// than kMaxTagListBytes or does not decode; a failed write leaves any file that was there as it
// was. A write never replaces a file of the library's rows (when library is given), an open
// database or the program's own; error then says which.
bool ReadTagListFile(const QString& path, QStringList& names, QString& error);
bool WriteTagListFile(const QString& path, const QStringList& names, QString& error,
                      CLibraryDatabase* library = nullptr);
