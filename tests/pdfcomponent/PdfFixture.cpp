/*
 * Builds PDF test files in two ways. raw writes the given objects as they stand, numbered from 1,
 * with a hand-made cross-reference table and trailer that can be left out, so it can describe
 * files no normal writer produces. write builds pages, info and optional encryption from a Spec
 * through qpdf. stream and utf16be produce object and string text for both, and readAll and
 * writeBytes move the bytes to and from disk.
 */
#include "PdfFixture.h"

#include <QFile>

#include <cstdio>

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace PdfFixture {

std::string utf16be(const QString& text)
{
    // Each UTF-16 code unit is written high byte first, after two marker bytes. A character
    // outside the Basic Multilingual Plane arrives as two QChars and so as a surrogate pair; a
    // single CJK ideograph gives four bytes in all.
    std::string out = "\xFE\xFF";
    for (QChar c : text) {
        out += char(c.unicode() >> 8);
        out += char(c.unicode() & 0xff);
    }
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A path that cannot be opened gives an empty array, which looks the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray raw(const Raw& spec)
{
    std::string out = "%PDF-" + spec.header + "\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < spec.objects.size(); ++i) {
        // The offset is recorded before the object is appended, so it points at its "N 0 obj"
        // line.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + spec.objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    // /Size counts the free object 0 as well, so three objects give 4.
    const std::string size = std::to_string(spec.objects.size() + 1);
    if (spec.xref) {
        out += "xref\n0 " + size + "\n0000000000 65535 f \n";
        for (size_t offset : offsets) {
            // One entry is 20 bytes with its line end; 24 leaves room for the terminator.
            char entry[24];
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
            out += entry;
        }
    }
    if (spec.trailer)
        out += "trailer\n<< /Size " + size + " /Root 1 0 R " + spec.trailerExtra + ">>\n";
    if (spec.xref)
        out += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return QByteArray::fromStdString(out);
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Returns true only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

std::string stream(const std::string& dictionary, const std::string& data)
{
    // /Length counts the data alone; the newline before endstream lies outside it.
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

bool write(const QString& path, const Spec& spec)
{
    try {
        QPDF pdf;
        pdf.emptyPDF();
        QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
        // All pages share one font object as /F1. Text is set 100 points below the top edge, e.g.
        // at y 692 on a 792-point page.
        for (const Page& p : spec.pages) {
            const std::string content =
                "BT /F1 24 Tf 72 " + std::to_string(int(p.height) - 100) + " Td (" + p.text + ") Tj ET\n";
            QPDFObjectHandle page = QPDFObjectHandle::parse(
                "<< /Type /Page /MediaBox [0 0 " + std::to_string(p.width) + " " + std::to_string(p.height) +
                "] /Rotate " + std::to_string(p.rotate) + " >>");
            QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
            QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
            fonts.replaceKey("/F1", font);
            resources.replaceKey("/Font", fonts);
            page.replaceKey("/Resources", resources);
            page.replaceKey("/Contents", pdf.newStream(content));
            pdf.addPage(pdf.makeIndirectObject(page), false);
        }
        if (!spec.info.empty()) {
            QPDFObjectHandle info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            for (const auto& [key, value] : spec.info)
                info.replaceKey(key, QPDFObjectHandle::newString(value));
            pdf.getTrailer().replaceKey("/Info", info);
        }
        // edit runs on the finished document before writing, so it can change anything built
        // above.
        if (spec.edit)
            spec.edit(pdf);
        QPDFWriter writer(pdf, QFile::encodeName(path).constData());
        writer.setMinimumPDFVersion(spec.version);
        // A static ID makes repeated runs write the same bytes.
        writer.setStaticID(true);
        // Printing is none when not allowed, full when high-resolution printing is allowed, and
        // low otherwise. Only the two AES cases pass this on.
        const auto print = !spec.allowPrint         ? qpdf_r3p_none
                           : spec.allowHighResPrint ? qpdf_r3p_full
                                                    : qpdf_r3p_low;
        const char* user = spec.userPassword.c_str();
        const char* owner = spec.ownerPassword.c_str();
        switch (spec.encryption) {
        case Encryption::None:
            break;
        case Encryption::Rc4_40:
            writer.setR2EncryptionParametersInsecure(user, owner, spec.allowPrint, spec.allowModify,
                                                     spec.allowCopy, spec.allowAnnotate);
            break;
        case Encryption::Aes128:
            writer.setR4EncryptionParametersInsecure(user, owner, true, spec.allowCopy, spec.allowModify,
                                                     spec.allowAnnotate, spec.allowAnnotate, spec.allowModify,
                                                     print, true, true);
            break;
        case Encryption::Aes256:
            writer.setR6EncryptionParameters(user, owner, true, spec.allowCopy, spec.allowModify,
                                             spec.allowAnnotate, spec.allowAnnotate, spec.allowModify, print,
                                             true);
            break;
        }
        writer.setLinearization(spec.linearize);
        writer.write();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace PdfFixture
