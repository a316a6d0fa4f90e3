#include "PdfQpdfSupport.h"

#include "PdfCodes.h"
#include "PdfFileCheck.h"

#include <QFile>
#include <QSaveFile>
#include <QtDebug>

#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

namespace PdfQpdf {

namespace {

// qpdf's warnings (repairs of damaged files) go to the debug output, not to stderr.
void reportWarnings(QPDF& pdf)
{
    for (const QPDFExc& warning : pdf.getWarnings())
        qDebug("qpdf: %s", warning.what());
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

std::unique_ptr<QPDF> tryOpen(const QString& path, const std::string& password, int& error)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    try {
        pdf->processFile(QFile::encodeName(path).constData(), password.c_str());
        // qpdf reads lazily: walk the page tree now so that a broken one fails here.
        pdf->getAllPages();
    } catch (const std::exception& e) {
        reportWarnings(*pdf);
        error = errorCodeOf(e);
        return nullptr;
    }
    reportWarnings(*pdf);
    error = PdfCodes::NoError;
    return pdf;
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

int saveAtomically(QPDF& pdf, const QString& path, const std::string& minVersion, bool linearize)
{
    if (path.isEmpty())
        return PdfCodes::InvalidArgument;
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
        return dynamic_cast<const std::bad_alloc*>(&e) ? PdfCodes::TooLarge : PdfCodes::WriteFailed;
    }
    if (!pipeline.ok() || !file.commit())
        return PdfCodes::WriteFailed;
    return PdfCodes::NoError;
}

} // namespace PdfQpdf
