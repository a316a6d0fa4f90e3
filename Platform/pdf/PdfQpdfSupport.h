#pragma once

#include <QString>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <string>

// Small pieces shared by the qpdf side of the component: opening with the failure codes of
// CODES.md, text conversion, and the save policy.
namespace PdfQpdf {

// Opens path with the password (tried as UTF-8, then as PDFDocEncoding). On failure answers null
// and sets error to a PdfCodes::ErrorCode.
std::unique_ptr<QPDF> open(const QString& path, const QString& password, int& error);
// The same, from bytes in memory (a document just drawn).
std::unique_ptr<QPDF> openMemory(const std::string& bytes, int& error);

// The error code of an exception thrown by qpdf.
int errorCodeOf(const std::exception& e);

QString text(QPDFObjectHandle value);
QPDFObjectHandle textObject(const QString& value);
std::string nameOf(const QString& key);

// The trailer's Info dictionary, made (indirect) when create is true and there is none.
QPDFObjectHandle infoDictionary(QPDF& pdf, bool create);

// "1.N" (N 0 to 7) or "2.0": true and the normalised text in version.
bool parseVersion(const QString& text, std::string& version);
// True when a is a later version than b ("1.10" is not a version).
bool laterVersion(const std::string& a, const std::string& b);
// The version the document claims: the later of its header and its catalog's /Version.
std::string effectiveVersion(QPDF& pdf);

// Writes pdf into a temporary file beside path and renames it into place; keeps encryption and
// object streams, writes at least minVersion. Linearizes when asked and qpdf can, else writes the
// file plainly. Answers a PdfCodes::ErrorCode (0 when written).
int saveAtomically(QPDF& pdf, const QString& path, const std::string& minVersion, bool linearize);

} // namespace PdfQpdf
