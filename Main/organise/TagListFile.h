#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The tag list text file: one tag name per line, lines ended by CR LF, no break after the last
// name. Names are stored in GB18030, which is CP936 (GBK) for every character that CP936 has and
// keeps the few it lacks instead of losing them.

// The file's bytes for these names.
QByteArray EncodeTagList(const QStringList& names);
// The names of a file's bytes: UTF-8 when the file starts with a UTF-8 byte-order mark or is valid
// UTF-8, else GB18030. Lines that are empty or only blanks are left out; the rest keep their text.
QStringList DecodeTagList(const QByteArray& bytes);

// False with error set when the file cannot be read or written; a failed write leaves any file
// that was there as it was.
bool ReadTagListFile(const QString& path, QStringList& names, QString& error);
bool WriteTagListFile(const QString& path, const QStringList& names, QString& error);
