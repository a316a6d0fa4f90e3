#include "Platform/pdf/PdfQpdfSupport.h"

#include "Platform/pdf/PdfCodes.h"
#include "Platform/pdf/PdfFileCheck.h"
#include "Platform/pdf/PdfLogging.h"
#include "Platform/pdf/PdfPageTree.h"

#include <QFile>
#include <QSaveFile>
#include <QtDebug>

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace PdfQpdf {

namespace {

// qpdf's warnings (repairs of damaged files) go to the debug output, not to stderr.
void reportWarnings(QPDF& pdf)
{
    for (const QPDFExc& warning : pdf.getWarnings())
        qCDebug(lcPdf, "qpdf: %s", warning.what());
}

class SaveFilePipeline : public Pipeline
{
public:
    explicit SaveFilePipeline(QSaveFile& file) : Pipeline("save file", nullptr), m_file(file) {}
    void write(unsigned char const* data, size_t len) override
    {
        if (m_ok && m_file.write(reinterpret_cast<const char*>(data), qint64(len)) != qint64(len))
            m_ok = false;
    }
    void finish() override {}
    bool ok() const { return m_ok; }

private:
    QSaveFile& m_file;
    bool m_ok = true;
};

bool isPdfWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// qpdf spends microseconds on every reference of an array it parses: a page-tree node listing a
// million references takes seconds before any count can refuse it. Nodes stored as large runs of
// bytes in the file are read here first, by the same rule, from the references their /Kids list.
class RawKids
{
public:
    RawKids(QPDF& pdf, const QString& path) : m_pdf(pdf)
    {
        if (path.isEmpty())
            return;
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly))
            return;
        m_xref = pdf.getXRefTable();
        for (const auto& [og, entry] : m_xref) {
            if (entry.getType() == 1)
                m_offsets.push_back(entry.getOffset());
        }
        std::sort(m_offsets.begin(), m_offsets.end());
    }

    // PdfCodes::NoError, or the refusal the references of node's /Kids already call for.
    int check(QPDFObjectHandle node)
    {
        using namespace PdfPageTree;
        const std::string bytes = rawBytes(node);
        size_t at = bytes.find("/Kids");
        if (at != std::string::npos)
            at = bytes.find_first_not_of(" \r\n\t\f", at + 5);
        if (at == std::string::npos || bytes[at] != '[')
            return PdfCodes::NoError;
        const char* p = bytes.data() + at + 1;
        const char* end = bytes.data() + bytes.size();
        long long numbers[2] = {0, 0};
        int held = 0;
        while (p < end) {
            if (isPdfWhite(*p)) {
                ++p;
            } else if (*p >= '0' && *p <= '9') {
                long long value = 0;
                while (p < end && *p >= '0' && *p <= '9' && value < (1LL << 40))
                    value = value * 10 + (*p++ - '0');
                if (held == 2) {
                    numbers[0] = numbers[1];
                    held = 1;
                }
                numbers[held++] = value;
            } else if (*p == 'R' && held == 2) {
                ++p;
                held = 0;
                const QPDFObjGen og{int(numbers[0]), int(numbers[1])};
                if (!m_xref.count(og)) // the walk skips what is not there
                    continue;
                if (++m_listed > kMaxPages)
                    return PdfCodes::TooLarge;
                if (!m_seen.insert(og).second && ++m_repeated > kMaxRepeatedPages) {
                    // Repeating a branch is the walk's Damaged, repeating a page its TooLarge.
                    QPDFObjectHandle repeated = m_pdf.getObject(og);
                    return repeated.isDictionary() && repeated.getKey("/Kids").isArray() ? PdfCodes::Damaged
                                                                                         : PdfCodes::TooLarge;
                }
            } else {
                break; // the end of the array, or something the walk will read itself
            }
        }
        return PdfCodes::NoError;
    }

private:
    static constexpr qint64 kSmallNode = 4096;

    std::string rawBytes(QPDFObjectHandle node)
    {
        if (!node.isIndirect() || !m_file.isOpen())
            return {};
        const auto entry = m_xref.find(node.getObjGen());
        if (entry == m_xref.end() || entry->second.getType() != 1)
            return {};
        const qpdf_offset_t offset = entry->second.getOffset();
        const auto next = std::upper_bound(m_offsets.begin(), m_offsets.end(), offset);
        const qint64 length = (next == m_offsets.end() ? m_file.size() : qint64(*next)) - qint64(offset);
        if (length < kSmallNode || !m_file.seek(offset))
            return {};
        return m_file.read(length).toStdString();
    }

    QPDF& m_pdf;
    QFile m_file;
    std::map<QPDFObjGen, QPDFXRefEntry> m_xref;
    std::vector<qpdf_offset_t> m_offsets;
    std::set<QPDFObjGen> m_seen;
    long long m_listed = 0;
    long long m_repeated = 0;
};

// The page tree rule of PdfPageTree.h, read before qpdf lists (and copies) the pages. file names
// the file pdf was read from, empty when it was read from memory.
int checkPageTree(QPDF& pdf, const QString& file)
{
    using namespace PdfPageTree;
    RawKids raw(pdf, file);
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    int error = raw.check(root);
    if (error != PdfCodes::NoError)
        return error;
    if (!root.isDictionary())
        return PdfCodes::Damaged;
    QPDFObjectHandle claimed = root.getKey("/Count");
    if (claimed.isInteger() && claimed.getIntValue() > kMaxPages)
        return PdfCodes::TooLarge;
    struct Node
    {
        QPDFObjectHandle kids;
        int next;
        int size;
    };
    std::vector<Node> path;
    std::set<QPDFObjGen> branches, pages;
    long long listed = 0, repeated = 0;
    auto enter = [&](QPDFObjectHandle node) {
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (kids.isArray()) {
            // A branch reached twice is a loop or a shared subtree: neither half reads it.
            if (node.isIndirect() && !branches.insert(node.getObjGen()).second)
                return int(PdfCodes::Damaged);
            path.push_back({kids, 0, kids.getArrayNItems()});
            return int(PdfCodes::NoError);
        }
        if (++listed > kMaxPages)
            return int(PdfCodes::TooLarge);
        if (node.isIndirect() && !pages.insert(node.getObjGen()).second && ++repeated > kMaxRepeatedPages)
            return int(PdfCodes::TooLarge);
        return int(PdfCodes::NoError);
    };
    error = enter(root);
    while (error == PdfCodes::NoError && !path.empty()) {
        Node& node = path.back();
        if (node.next == node.size) {
            path.pop_back();
            continue;
        }
        QPDFObjectHandle kid = node.kids.getArrayItem(node.next++);
        error = raw.check(kid);
        if (error == PdfCodes::NoError && kid.isDictionary())
            error = enter(kid);
    }
    return error;
}

// A standard security handler whose owner or user key is too short opens with no password; MuPDF
// calls it damaged, and so does this half, rather than asking for a password again and again.
bool keysMalformed(QPDF& pdf)
{
    try {
        QPDFObjectHandle encrypt = pdf.getTrailer().getKey("/Encrypt");
        if (!encrypt.isDictionary() || !encrypt.getKey("/Filter").isNameAndEquals("/Standard"))
            return false;
        QPDFObjectHandle revision = encrypt.getKey("/R");
        const size_t needed = revision.isInteger() && revision.getIntValue() >= 5 ? 48 : 32;
        for (const char* key : {"/O", "/U"}) {
            QPDFObjectHandle value = encrypt.getKey(key);
            if (!value.isString() || value.getStringValue().size() < needed)
                return true;
        }
    } catch (const std::exception&) {
    }
    return false;
}

std::unique_ptr<QPDF> tryOpen(const QString& path, const std::string& password, int& error)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    try {
        pdf->processFile(QFile::encodeName(path).constData(), password.c_str());
        error = checkPageTree(*pdf, path);
        // qpdf reads lazily: walk the page tree now so that a broken one fails here.
        if (error == PdfCodes::NoError)
            pdf->getAllPages();
    } catch (const std::exception& e) {
        reportWarnings(*pdf);
        error = errorCodeOf(e);
        if (error == PdfCodes::PasswordRequired && keysMalformed(*pdf))
            error = PdfCodes::Damaged;
        return nullptr;
    }
    reportWarnings(*pdf);
    if (error != PdfCodes::NoError)
        return nullptr;
    return pdf;
}

// Files up to this size are read whole for a repair that qpdf cannot make on its own.
constexpr qint64 kMaxRepairBytes = 256 << 20;

// Reads back over the digits ending before at; answers where they start, or -1.
qsizetype digitsBefore(const QByteArray& bytes, qsizetype at)
{
    qsizetype start = at;
    while (start > 0 && bytes[start - 1] >= '0' && bytes[start - 1] <= '9')
        --start;
    return start < at ? start : -1;
}

// True when the dictionary opening at `from` carries /Type /<type> before its stream or end.
bool hasType(const QByteArray& bytes, qsizetype from, const QByteArray& type)
{
    qsizetype end = bytes.indexOf("endobj", from);
    const qsizetype stream = bytes.indexOf("stream", from);
    if (end < 0 || (stream >= 0 && stream < end))
        end = stream;
    if (end < 0 || end - from > 65536)
        end = std::min<qsizetype>(bytes.size(), from + 65536);
    const QByteArray window = bytes.mid(from, end - from);
    for (qsizetype at = window.indexOf("/Type"); at >= 0; at = window.indexOf("/Type", at + 5)) {
        qsizetype v = at + 5;
        while (v < window.size() && isPdfWhite(window[v]))
            ++v;
        const QByteArray name = "/" + type;
        if (window.mid(v, name.size()) == name &&
            (v + name.size() == window.size() || !QChar::isLetterOrNumber(window[v + name.size()])))
            return true;
    }
    return false;
}

// MuPDF reads files whose cross-reference was lost (no trailer, or a cross-reference stream that
// startxref does not point to); qpdf finds neither. What ends the file as MuPDF reads it: a
// startxref to the last cross-reference stream, else a trailer naming the last catalog.
QByteArray repairedEnd(const QByteArray& bytes)
{
    qsizetype lastXrefStream = -1, lastCatalog = -1;
    QByteArray catalogRef;
    long long highest = 0;
    for (qsizetype at = bytes.indexOf("obj"); at >= 0; at = bytes.indexOf("obj", at + 3)) {
        const qsizetype after = at + 3;
        if (after < bytes.size() && !isPdfWhite(bytes[after]) && bytes[after] != '<')
            continue;
        qsizetype p = at;
        if (p == 0 || !isPdfWhite(bytes[p - 1]))
            continue;
        while (p > 0 && isPdfWhite(bytes[p - 1]))
            --p;
        const qsizetype genStart = digitsBefore(bytes, p);
        if (genStart < 1 || !isPdfWhite(bytes[genStart - 1]))
            continue;
        p = genStart;
        while (p > 0 && isPdfWhite(bytes[p - 1]))
            --p;
        const qsizetype numStart = digitsBefore(bytes, p);
        if (numStart < 0)
            continue;
        const long long number = bytes.mid(numStart, p - numStart).toLongLong();
        highest = std::max(highest, number);
        // MuPDF gives up on a file that ends inside an object's dictionary.
        if (bytes.indexOf("endobj", after) < 0 && bytes.indexOf("stream", after) < 0)
            return {};
        if (hasType(bytes, after, "XRef")) {
            lastXrefStream = numStart;
        } else if (hasType(bytes, after, "Catalog")) {
            lastCatalog = numStart;
            catalogRef = bytes.mid(numStart, genStart - numStart).simplified() + " " +
                         bytes.mid(genStart, (at - genStart)).simplified() + " R";
        }
    }
    if (lastXrefStream >= 0)
        return "\nstartxref\n" + QByteArray::number(lastXrefStream) + "\n%%EOF\n";
    if (lastCatalog >= 0)
        return "\ntrailer\n<< /Size " + QByteArray::number(highest + 1) + " /Root " + catalogRef + " >>\n";
    return {};
}

std::unique_ptr<QPDF> tryOpenRepaired(const QString& path, const std::string& password, int& error)
{
    QFile file(path);
    if (file.size() > kMaxRepairBytes || !file.open(QIODevice::ReadOnly))
        return nullptr;
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    try {
        QByteArray bytes = file.readAll();
        const QByteArray end = repairedEnd(bytes);
        if (end.isEmpty())
            return nullptr;
        auto repaired = std::make_unique<Buffer>(size_t(bytes.size() + end.size()));
        std::memcpy(repaired->getBuffer(), bytes.constData(), size_t(bytes.size()));
        std::memcpy(repaired->getBuffer() + bytes.size(), end.constData(), size_t(end.size()));
        bytes.clear();
        pdf->processInputSource(std::make_shared<BufferInputSource>(QFile::encodeName(path).toStdString(),
                                                                    repaired.release(), true),
                                password.c_str());
        error = checkPageTree(*pdf, QString());
        if (error == PdfCodes::NoError)
            pdf->getAllPages();
    } catch (const std::exception& e) {
        error = errorCodeOf(e);
        return nullptr;
    }
    reportWarnings(*pdf);
    return error == PdfCodes::NoError ? std::move(pdf) : nullptr;
}

} // namespace

int errorCodeOf(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return PdfCodes::TooLarge;
    if (auto* qe = dynamic_cast<const QPDFExc*>(&e)) {
        switch (qe->getErrorCode()) {
        case qpdf_e_password:
            return PdfCodes::PasswordRequired;
        case qpdf_e_unsupported:
            return PdfCodes::UnsupportedSecurity;
        case qpdf_e_system:
            return PdfCodes::FileNotReadable;
        default:
            return PdfCodes::Damaged;
        }
    }
    return PdfCodes::Damaged;
}

std::unique_ptr<QPDF> open(const QString& path, const QString& password, int& error)
{
    error = PdfFileCheck::check(path);
    if (error != PdfCodes::NoError)
        return nullptr;
    const std::string utf8 = password.toStdString();
    auto pdf = tryOpen(path, utf8, error);
    std::string docEncoded;
    if (!pdf && error == PdfCodes::PasswordRequired && QUtil::utf8_to_pdf_doc(utf8, docEncoded) &&
        docEncoded != utf8)
        pdf = tryOpen(path, docEncoded, error);
    if (!pdf && error == PdfCodes::Damaged) {
        // A repair that fails leaves the file damaged, unless its page tree is what is refused.
        int repairError = PdfCodes::Damaged;
        pdf = tryOpenRepaired(path, utf8, repairError);
        if (pdf || repairError == PdfCodes::TooLarge)
            error = repairError;
    }
    return pdf;
}

std::unique_ptr<QPDF> openMemory(const std::string& bytes, int& error)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    try {
        // The input source keeps its own copy: qpdf reads it lazily for as long as pdf lives.
        pdf->processInputSource(std::make_shared<BufferInputSource>("new document", bytes));
        pdf->getAllPages();
    } catch (const std::exception& e) {
        error = errorCodeOf(e);
        return nullptr;
    }
    error = PdfCodes::NoError;
    return pdf;
}

QString text(QPDFObjectHandle value)
{
    if (value.isString())
        return QString::fromStdString(value.getUTF8Value());
    if (value.isName())
        return QString::fromStdString(value.getName().substr(1));
    if (value.isInteger())
        return QString::number(value.getIntValue());
    if (value.isReal())
        return QString::fromStdString(value.getRealValue());
    if (value.isBool())
        return value.getBoolValue() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

QPDFObjectHandle textObject(const QString& value)
{
    return QPDFObjectHandle::newUnicodeString(value.toStdString());
}

std::string nameOf(const QString& key)
{
    return std::string("/").append(key.toStdString());
}

QPDFObjectHandle infoDictionary(QPDF& pdf, bool create)
{
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (info.isDictionary() || !create)
        return info;
    info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    trailer.replaceKey("/Info", info);
    return info;
}

bool parseVersion(const QString& text, std::string& version)
{
    const QString t = text.trimmed();
    static const QStringList known = {"1.0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7", "2.0"};
    if (!known.contains(t))
        return false;
    version = t.toStdString();
    return true;
}

bool laterVersion(const std::string& a, const std::string& b)
{
    // Both are "D.D" or empty; a plain comparison orders them.
    return a > b;
}

std::string effectiveVersion(QPDF& pdf)
{
    std::string version = pdf.getPDFVersion();
    QPDFObjectHandle declared = pdf.getRoot().getKey("/Version");
    std::string catalog;
    if (declared.isName() && parseVersion(QString::fromStdString(declared.getName().substr(1)), catalog) &&
        laterVersion(catalog, version))
        version = catalog;
    return version;
}

namespace {

int writeOnce(QPDF& pdf, const QString& path, const std::string& minVersion, bool linearize)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return PdfCodes::WriteFailed;
    SaveFilePipeline pipeline(file);
    try {
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&pipeline);
        if (!minVersion.empty())
            writer.setMinimumPDFVersion(minVersion);
        writer.setLinearization(linearize);
        writer.write();
    } catch (const std::exception& e) {
        file.cancelWriting();
        qCDebug(lcPdf, "qpdf: %s", e.what());
        return dynamic_cast<const std::bad_alloc*>(&e) ? PdfCodes::TooLarge : PdfCodes::WriteFailed;
    }
    if (!pipeline.ok() || !file.commit())
        return PdfCodes::WriteFailed;
    return PdfCodes::NoError;
}

} // namespace

int saveAtomically(QPDF& pdf, const QString& path, const std::string& minVersion, bool linearize)
{
    if (path.isEmpty())
        return PdfCodes::InvalidArgument;
    std::string version = effectiveVersion(pdf);
    if (laterVersion(minVersion, version))
        version = minVersion;
    const int error = writeOnce(pdf, path, version, linearize);
    // qpdf cannot linearize some files it writes well otherwise; the content matters more.
    if (error == PdfCodes::WriteFailed && linearize)
        return writeOnce(pdf, path, version, false);
    return error;
}

} // namespace PdfQpdf
