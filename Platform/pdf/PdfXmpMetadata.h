#pragma once

#include <QByteArray>
#include <QString>

#include <map>

// The document information mirrored in a file's XMP metadata packet, so that viewers reading the
// XMP first show what was written to the information dictionary.
namespace PdfXmp {

// The packet with the properties that mirror the changed information entries (keys of
// PdfCodes::InfoKey, Author to ModDate) set to their new texts; an empty text removes the
// property. Properties the packet does not hold are not added. Empty when the packet cannot be
// read, or nothing in it changed.
QByteArray updated(const QByteArray& packet, const std::map<int, QString>& changes);

// "D:20120315093000+08'00'" as XMP writes dates ("2012-03-15T09:30:00+08:00"); empty when it
// is no PDF date.
QString xmpDate(const QString& pdfDate);

} // namespace PdfXmp
