/*
 * Builds and inspects small PDF files with qpdf for the component tests. WritePdfFixture starts
 * from an empty document and adds the requested pages, which share one Helvetica font resource and
 * each draw the fixture's text. It then puts the Info entries in the trailer and writes either
 * with encryption or with the forced version. The readers each open the file afresh with the given
 * password, and they answer empty or false whenever qpdf throws while opening.
 */
#include "PdfFixtures.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace {

// QString::toStdString encodes as UTF-8.
std::string local(const QString& text)
{
    return text.toStdString();
}

QPDFObjectHandle infoString(const QString& text, PdfFixture::Encoding encoding)
{
    if (encoding == PdfFixture::Encoding::PdfDoc) {
        // PDFDocEncoding agrees with Latin-1 for the letters the tests use.
        return QPDFObjectHandle::newString(text.toLatin1().toStdString());
    }
    // Each UTF-16 unit goes in high byte first after the two marker bytes; for example, 张 (U+5F20)
    // adds 0x5F then 0x20. Characters above U+FFFF go in as their two surrogate units.
    std::string bytes = "\xFE\xFF";
    for (QChar c : text) {
        bytes += char(c.unicode() >> 8);
        bytes += char(c.unicode() & 0xFF);
    }
    return QPDFObjectHandle::newString(bytes);
}

bool load(QPDF& pdf, const QString& path, const QString& password)
{
    try {
        // Warnings are kept quiet, and only a thrown exception counts as failure.
        pdf.setSuppressWarnings(true);
        const std::string file = local(path);
        const std::string secret = local(password);
        pdf.processFile(file.c_str(), secret.c_str());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool WritePdfFixture(const QString& path, const PdfFixture& fixture)
{
    try {
        QPDF pdf;
        pdf.emptyPDF();
        QPDFObjectHandle font = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
        // One resources dictionary, and through it one font object, is shared by every page.
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", font);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fonts);
        QPDFPageDocumentHelper pages(pdf);
        for (int i = 0; i < fixture.pages; ++i) {
            const std::string content =
                "BT /F1 24 Tf 72 700 Td (" + fixture.pageText.toStdString() + ") Tj ET";
            QPDFObjectHandle page =
                pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
            page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
            page.replaceKey("/Resources", resources);
            // false appends the page after those already added, keeping page order.
            pages.addPage(QPDFPageObjectHelper(page), false);
        }
        // The file gets no Info dictionary at all when the fixture has no entries.
        if (!fixture.info.isEmpty()) {
            QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
            for (const auto& [key, value] : fixture.info)
                info.replaceKey(key.toStdString(), infoString(value, fixture.encoding));
            pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));
        }
        // qpdf keeps these pointers until the writing is done.
        const std::string file = local(path);
        const std::string user = local(fixture.userPassword);
        const std::string owner = local(fixture.ownerPassword);
        const std::string version = local(fixture.version);
        QPDFWriter writer(pdf, file.c_str());
        writer.setStaticID(false);
        if (fixture.encrypted) {
            // The AES-256 handler sets its own version.
            writer.setR6EncryptionParameters(user.c_str(), owner.c_str(), true, true, true, true, true, true,
                                             qpdf_r3p_full, true);
        } else {
            writer.forcePDFVersion(version);
        }
        writer.write();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QString PdfFileVersion(const QString& path, const QString& password)
{
    QPDF pdf;
    if (!load(pdf, path, password))
        return {};
    return QString::fromStdString(pdf.getPDFVersion());
}

QString PdfFileInfo(const QString& path, const QByteArray& key, const QString& password)
{
    QPDF pdf;
    if (!load(pdf, path, password))
        return {};
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    // A missing Info, a non-dictionary Info, or a key that is absent or not a string all give an
    // empty result.
    if (!info.isDictionary() || !info.getKey(key.toStdString()).isString())
        return {};
    // getUTF8Value decodes either encoding that infoString writes.
    return QString::fromStdString(info.getKey(key.toStdString()).getUTF8Value());
}

bool PdfFileIsEncrypted(const QString& path, const QString& password)
{
    QPDF pdf;
    // False both for an unencrypted file and for one that fails to open with this password.
    return load(pdf, path, password) && pdf.isEncrypted();
}
