/*
 * Opens PDF files through the C MuPDF wrapper and keeps each one under an integer handle, then
 * measures, renders, copies and extracts text from its pages; it also passes the creation calls on
 * to a PdfNewDocument. A single MuPDF context is made by the first DAOpenFile and shared by every
 * handle in PdfPagesState, which closes all documents before dropping that context. Page
 * references are 1-based page numbers, checked against the count cached at open and passed to
 * MuPDF less one. Failures return through the fail helpers with a PdfCodes error, and creation
 * calls answer NoDocument unless a NewDocument is still the instance's document.
 */
#include "Platform/pdf/PdfComponent.h"

#include "Platform/pdf/MupdfPages.h"
#include "Platform/pdf/PdfCodes.h"
#include "Platform/pdf/PdfComponentRegistry.h"
#include "Platform/pdf/PdfDeviceContext.h"
#include "Platform/pdf/PdfFileCheck.h"
#include "Platform/pdf/PdfLogging.h"
#include "Platform/pdf/PdfNewDocument.h"
#include "Platform/pdf/PdfPageTree.h"

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QSaveFile>
#include <QtDebug>

#include <cmath>
#include <cstring>
#include <map>

namespace {

// Largest dpi the render calls accept; the smallest is 1.
constexpr int kMaxDpi = 2400;
// Passed to MuPDF as the longest side and the most pixels a render may have; the side limit also
// bounds the offset taken by the direct path of DARenderPageToDC.
constexpr int kMaxSide = 20000;
constexpr long long kMaxPixels = 200'000'000;

// MuPDF's warnings and errors go to the lcPdf debug category; the user pointer is unused because
// DAOpenFile passes nullptr.
void reportMupdf(void*, const char* message)
{
    qCDebug(lcPdf, "MuPDF: %s", message);
}

// The CJK Compatibility Ideographs block and its supplement.
bool isCompatibilityIdeograph(char32_t c)
{
    return (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

// Fonts map some glyphs to compatibility ideographs; searches type the unified ones.
QString unifyIdeographs(const QString& text)
{
    // NFC is applied one character at a time, so only the compatibility ideographs change and the
    // rest of the text, decomposed accents included, keeps its form; when nothing changed the
    // original string is returned.
    QString out;
    bool changed = false;
    for (char32_t c : text.toUcs4()) {
        if (isCompatibilityIdeograph(c)) {
            out += QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_C);
            changed = true;
        } else {
            out += QString::fromUcs4(&c, 1);
        }
    }
    return changed ? out : text;
}

// A cheap filter over UTF-16 units: any high surrogate counts, since the supplement block lies
// above U+FFFF, so texts with other supplementary characters also pass on to unifyIdeographs,
// which makes the exact check.
bool containsCompatibilityIdeograph(const QString& text)
{
    for (QChar c : text) {
        if ((c.unicode() >= 0xF900 && c.unicode() <= 0xFAFF) || c.isHighSurrogate())
            return true;
    }
    return false;
}

// A rendered page, dropped with its context.
class Pixmap
{
public:
    // The size and sample pointer are read once; samples points into the pixmap and stays valid
    // until the destructor drops it.
    Pixmap(fz_context* ctx, fz_pixmap* pix) : m_ctx(ctx), m_pix(pix)
    {
        mp_pixmap_info(ctx, pix, &width, &height, &stride, &samples);
    }
    // Copying is deleted so the pixmap is dropped exactly once, with the context it was made in.
    ~Pixmap() { mp_drop_pixmap(m_ctx, m_pix); }
    Pixmap(const Pixmap&) = delete;
    Pixmap& operator=(const Pixmap&) = delete;

    int width = 0, height = 0, stride = 0;
    unsigned char* samples = nullptr;

private:
    fz_context* m_ctx;
    fz_pixmap* m_pix;
};

// BMP fields are little-endian whatever the host's byte order, so the bytes are written one by
// one.
void putLe32(char* at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = char((v >> (8 * i)) & 0xff);
}

void putLe16(char* at, quint16 v)
{
    at[0] = char(v & 0xff);
    at[1] = char(v >> 8);
}

// Builds a 24-bit uncompressed BMP: a 14-byte file header, a 40-byte info header, then rows padded
// to four bytes. For a width of 10, 30 bytes round up to (30 + 3) & ~3 = 32.
QByteArray bmpOf(const Pixmap& pix)
{
    const int rowBytes = (pix.width * 3 + 3) & ~3;
    const qint64 imageBytes = qint64(rowBytes) * pix.height;
    constexpr int kHeader = 14 + 40;
    // The zero fill leaves compression (none), the palette counts and every row's padding at zero.
    QByteArray bmp(kHeader + imageBytes, '\0');
    char* d = bmp.data();
    d[0] = 'B';
    d[1] = 'M';
    putLe32(d + 2, quint32(bmp.size()));
    // The pixel data starts straight after both headers, at byte 54.
    putLe32(d + 10, kHeader);
    putLe32(d + 14, 40);
    putLe32(d + 18, quint32(pix.width));
    putLe32(d + 22, quint32(pix.height)); // positive: rows bottom-up
    // One plane, 24 bits per pixel.
    putLe16(d + 26, 1);
    putLe16(d + 28, 24);
    putLe32(d + 34, quint32(imageBytes));
    putLe32(d + 38, 2835); // 72 dpi in pixels per metre
    putLe32(d + 42, 2835);
    // Pixmap row y goes to BMP row height - 1 - y; the pixmap's BGR order is the order BMP stores,
    // so only width * 3 bytes per row are copied, as the pixmap's stride may be larger.
    for (int y = 0; y < pix.height; ++y)
        std::memcpy(d + kHeader + qint64(pix.height - 1 - y) * rowBytes, pix.samples + qint64(y) * pix.stride,
                    size_t(pix.width) * 3);
    return bmp;
}

} // namespace

// One open document and the file it came from, kept under a handle.
struct PdfOpenFile
{
    mp_document* doc = nullptr;
    std::unique_ptr<QFile> source; // held open so that a copy reads the file as it was opened
    // Cached at open, where it was checked against kMaxPages; every page check uses it.
    int pageCount = 0;
};

struct PdfPagesState
{
    // Null until the first DAOpenFile creates it; all documents in files belong to it.
    fz_context* ctx = nullptr;
    std::map<int, PdfOpenFile> files;
    int lastHandle = 0;

    // Documents are closed before the context they were opened in is dropped.
    ~PdfPagesState()
    {
        for (auto& [handle, file] : files)
            mp_close(ctx, file.doc);
        if (ctx)
            mp_drop_context(ctx);
    }

    // Answers nullptr for an unknown handle; the pointer stays valid until that entry is erased,
    // as std::map nodes do not move.
    PdfOpenFile* find(int handle)
    {
        auto it = files.find(handle);
        return it == files.end() ? nullptr : &it->second;
    }
};

PdfComponent::PdfComponent(QObject* parent)
    : PdfCoreComponent(parent), m_pages(std::make_unique<PdfPagesState>())
{}

PdfComponent::~PdfComponent() = default;

// Drops the last character of the base text and closes with the MuPDF version and a parenthesis of
// its own.
QString PdfComponent::LibraryVersion()
{
    return PdfCoreComponent::LibraryVersion().chopped(1) + QStringLiteral(", MuPDF %1)").arg(mp_version());
}

int PdfComponent::DAOpenFile(const QString& path, const QString& password)
{
    // Reads, header and size problems are caught before MuPDF sees the file.
    const int check = PdfFileCheck::check(path);
    if (check != PdfCodes::NoError)
        return failInt(check);
    // A context that cannot be made is reported as TooLarge.
    if (!m_pages->ctx) {
        m_pages->ctx = mp_new_context(reportMupdf, nullptr);
        if (!m_pages->ctx)
            return failInt(PdfCodes::TooLarge);
    }
    // Opened before MuPDF so DASaveAsFile later copies these bytes even if the path is replaced.
    auto source = std::make_unique<QFile>(path);
    if (!source->open(QIODevice::ReadOnly))
        return failInt(PdfCodes::FileNotReadable);
    mp_document* doc = nullptr;
    // MuPDF takes the path in the local 8-bit file-name encoding.
    const QByteArray file = QFile::encodeName(path);
    using namespace PdfPageTree;
    // The password is first tried as UTF-8.
    int error = mp_open(m_pages->ctx, file.constData(), password.toUtf8().constData(), kMaxPages,
                        kMaxRepeatedPages, &doc);
    // Older encryption takes passwords in PDFDocEncoding, which Latin-1 matches for most letters.
    const QByteArray latin1 = password.toLatin1();
    // The retry happens only for a password with characters above U+007F that all fit in Latin-1:
    // "café" is sent as UTF-8 C3 A9 and then as Latin-1 E9. Passwords Latin-1 cannot hold are not
    // retried.
    if (error == PdfCodes::PasswordRequired && latin1 != password.toUtf8() &&
        QString::fromLatin1(latin1) == password)
        error =
            mp_open(m_pages->ctx, file.constData(), latin1.constData(), kMaxPages, kMaxRepeatedPages, &doc);
    if (error != PdfCodes::NoError)
        return failInt(error);
    int count = 0;
    // The count is checked again after opening, and a document that fails here is closed so it
    // does not leak.
    error = mp_page_count(m_pages->ctx, doc, &count);
    if (error == PdfCodes::NoError && count > kMaxPages)
        error = PdfCodes::TooLarge;
    if (error != PdfCodes::NoError) {
        mp_close(m_pages->ctx, doc);
        return failInt(error);
    }
    // Handles step on from the last one, wrap from INT_MAX to 1 and skip any still in use, so
    // every handle is positive.
    do {
        m_pages->lastHandle = m_pages->lastHandle == 0x7fffffff ? 1 : m_pages->lastHandle + 1;
    } while (m_pages->files.count(m_pages->lastHandle));
    PdfOpenFile& open = m_pages->files[m_pages->lastHandle];
    open.doc = doc;
    open.source = std::move(source);
    open.pageCount = count;
    clearError();
    return m_pages->lastHandle;
}

// Erasing the entry also destroys its QFile, which closes the source.
int PdfComponent::DACloseFile(int handle)
{
    PdfOpenFile* file = m_pages->find(handle);
    if (!file)
        return failInt(PdfCodes::InvalidArgument);
    mp_close(m_pages->ctx, file->doc);
    m_pages->files.erase(handle);
    return 1;
}

int PdfComponent::DAGetPageCount(int handle)
{
    PdfOpenFile* file = m_pages->find(handle);
    if (!file)
        return failInt(PdfCodes::InvalidArgument);
    return file->pageCount;
}

// The page reference is the page number itself; this only checks it.
int PdfComponent::DAFindPage(int handle, int pageNumber)
{
    PdfOpenFile* file = m_pages->find(handle);
    if (!file || pageNumber < 1 || pageNumber > file->pageCount)
        return failInt(PdfCodes::InvalidArgument);
    return pageNumber;
}

// Answers an error code instead of failing, so each caller reports it with its own return type.
int PdfComponent::pageGeometry(int handle, int pageRef, float& width, float& height, int& rotation)
{
    PdfOpenFile* file = m_pages->find(handle);
    if (!file || pageRef < 1 || pageRef > file->pageCount)
        return PdfCodes::InvalidArgument;
    return mp_page_geometry(m_pages->ctx, file->doc, pageRef - 1, &width, &height, &rotation);
}

double PdfComponent::DAGetPageWidth(int handle, int pageRef)
{
    float width = 0, height = 0;
    int rotation = 0;
    const int error = pageGeometry(handle, pageRef, width, height, rotation);
    return error ? failDouble(error) : double(width);
}

double PdfComponent::DAGetPageHeight(int handle, int pageRef)
{
    float width = 0, height = 0;
    int rotation = 0;
    const int error = pageGeometry(handle, pageRef, width, height, rotation);
    return error ? failDouble(error) : double(height);
}

int PdfComponent::DAPageRotation(int handle, int pageRef)
{
    float width = 0, height = 0;
    int rotation = 0;
    const int error = pageGeometry(handle, pageRef, width, height, rotation);
    return error ? failInt(error) : rotation;
}

// Two paths: painting straight into the device's image memory, or rendering the whole page to a
// pixmap and drawing it.
int PdfComponent::DARenderPageToDC(int handle, int pageRef, int dpi, int deviceContext)
{
    PdfOpenFile* file = m_pages->find(handle);
    QPainter* painter = PdfDeviceContext::find(deviceContext);
    if (!file || !painter || !painter->isActive() || pageRef < 1 || pageRef > file->pageCount || dpi < 1 ||
        dpi > kMaxDpi)
        return failInt(PdfCodes::InvalidArgument);
    // A page bitmap, or a part of one under a whole-pixel offset: paint straight into it, without
    // a copy, and only what falls inside it.
    auto* target = dynamic_cast<QImage*>(painter->device());
    const QTransform& place = painter->transform();
    // The direct path needs an RGB32 image under a translation alone, by whole, non-positive pixel
    // amounts, on a little-endian machine, where RGB32 bytes are BGRA. Then image pixel (0, 0) is
    // page pixel (-dx, -dy); a dx of -300 paints the part from page column 300.
    if (target && target->format() == QImage::Format_RGB32 && place.type() <= QTransform::TxTranslate &&
        place.dx() <= 0 && place.dy() <= 0 && place.dx() == std::floor(place.dx()) &&
        place.dy() == std::floor(place.dy()) && place.dx() > -kMaxSide && place.dy() > -kMaxSide &&
        QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        const int error = mp_render_into(m_pages->ctx, file->doc, pageRef - 1, dpi, kMaxSide, kMaxPixels,
                                         target->bits(), int(-place.dx()), int(-place.dy()), target->width(),
                                         target->height(), int(target->bytesPerLine()));
        // An InvalidArgument from the direct path falls back to the pixmap path; success or any
        // other error is final.
        if (error != PdfCodes::InvalidArgument)
            return error ? failInt(error) : 1;
    }
    fz_pixmap* pix = nullptr;
    const int error = mp_render(m_pages->ctx, file->doc, pageRef - 1, dpi, kMaxSide, kMaxPixels, &pix);
    if (error)
        return failInt(error);
    const Pixmap page(m_pages->ctx, pix);
    // The QImage wraps the pixmap's memory without a copy and is gone before page drops it; BGR888
    // matches mp_render's sample order.
    const QImage image(page.samples, page.width, page.height, page.stride, QImage::Format_BGR888);
    // Drawn at the painter's origin, so its current transform places the page.
    painter->drawImage(QPointF(0, 0), image);
    return 1;
}

// Answers the page as BMP bytes; options is ignored, and a failure answers empty bytes with the
// error set.
QByteArray PdfComponent::DARenderPageToVariant(int handle, int pageRef, int options, int dpi)
{
    Q_UNUSED(options);
    PdfOpenFile* file = m_pages->find(handle);
    if (!file || pageRef < 1 || pageRef > file->pageCount || dpi < 1 || dpi > kMaxDpi) {
        setError(PdfCodes::InvalidArgument);
        return {};
    }
    fz_pixmap* pix = nullptr;
    const int error = mp_render(m_pages->ctx, file->doc, pageRef - 1, dpi, kMaxSide, kMaxPixels, &pix);
    if (error) {
        setError(error);
        return {};
    }
    const Pixmap page(m_pages->ctx, pix);
    return bmpOf(page);
}

QString PdfComponent::DAExtractPageText(int handle, int pageRef, int options)
{
    Q_UNUSED(options);
    PdfOpenFile* file = m_pages->find(handle);
    if (!file || pageRef < 1 || pageRef > file->pageCount)
        return failText(PdfCodes::InvalidArgument);
    char* data = nullptr;
    int length = 0;
    const int error = mp_extract_text(m_pages->ctx, file->doc, pageRef - 1, &data, &length);
    if (error)
        return failText(error);
    // The MuPDF buffer is not terminated, so its length is passed, and it is freed once copied.
    const QString text = QString::fromUtf8(data, length);
    mp_free_text(data);
    return containsCompatibilityIdeograph(text) ? unifyIdeographs(text) : text;
}

// Copies the bytes of the file held open since DAOpenFile, not the file now at its path, in 1 MiB
// chunks. QSaveFile replaces the target only on commit, so any failure leaves it as it was.
int PdfComponent::DASaveAsFile(int handle, const QString& path)
{
    PdfOpenFile* file = m_pages->find(handle);
    if (!file || path.isEmpty())
        return failInt(PdfCodes::InvalidArgument);
    QSaveFile target(path);
    // Seeking to 0 is needed because an earlier save left the source at its end.
    if (!target.open(QIODevice::WriteOnly) || !file->source->seek(0))
        return failInt(PdfCodes::WriteFailed);
    QByteArray chunk;
    while (!(chunk = file->source->read(1 << 20)).isEmpty()) {
        if (target.write(chunk) != chunk.size()) {
            target.cancelWriting();
            return failInt(PdfCodes::WriteFailed);
        }
    }
    // read answers empty both at the end and on an error, so the error is checked after the loop.
    if (file->source->error() != QFileDevice::NoError) {
        target.cancelWriting();
        return failInt(PdfCodes::WriteFailed);
    }
    if (!target.commit())
        return failInt(PdfCodes::WriteFailed);
    clearError();
    return 1;
}

int PdfComponent::NewDocument()
{
    beginNewDocument();
    // Any earlier new document is replaced.
    m_newDoc = std::make_unique<PdfNewDocument>();
    clearError();
    return 1;
}

// The creation methods act on the new document while it is the instance's document (a load
// after NewDocument ends it).
bool PdfComponent::creating() const
{
    return hasNewDocument() && m_newDoc;
}

int PdfComponent::SetPageDimensions(double width, double height)
{
    if (!creating())
        return failInt(PdfCodes::NoDocument);
    // A size the builder refuses answers InvalidArgument.
    return m_newDoc->setPageSize(QSizeF(width, height)) ? 1 : failInt(PdfCodes::InvalidArgument);
}

int PdfComponent::SetPageSize(const QString& paperName)
{
    if (!creating())
        return failInt(PdfCodes::NoDocument);
    const QString wanted = paperName.trimmed();
    // The trimmed name is matched against each QPageSize id's key or name, ignoring case, and the
    // first match wins; "a4" matches the key "A4". Sizes are taken in points.
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        const auto pageId = QPageSize::PageSizeId(id);
        if (QPageSize::key(pageId).compare(wanted, Qt::CaseInsensitive) == 0 ||
            QPageSize::name(pageId).compare(wanted, Qt::CaseInsensitive) == 0)
            return m_newDoc->setPageSize(QPageSize::size(pageId, QPageSize::Point))
                       ? 1
                       : failInt(PdfCodes::InvalidArgument);
    }
    return failInt(PdfCodes::InvalidArgument);
}

int PdfComponent::AddImageFromFile(const QString& path, int frame)
{
    if (!creating())
        return failInt(PdfCodes::NoDocument);
    if (frame < 0)
        return failInt(PdfCodes::InvalidArgument);
    const int id = m_newDoc->addImage(path, frame);
    // An id of 0 from the builder means the image or frame could not be read.
    return id ? id : failInt(PdfCodes::ImageUnreadable);
}

int PdfComponent::ImageWidth()
{
    if (!creating())
        return failInt(PdfCodes::NoDocument);
    const QSize size = m_newDoc->imageSize();
    // An invalid size answers InvalidArgument.
    return size.isValid() ? size.width() : failInt(PdfCodes::InvalidArgument);
}

int PdfComponent::ImageHeight()
{
    if (!creating())
        return failInt(PdfCodes::NoDocument);
    const QSize size = m_newDoc->imageSize();
    return size.isValid() ? size.height() : failInt(PdfCodes::InvalidArgument);
}

int PdfComponent::DrawImage(double left, double top, double width, double height)
{
    if (!creating())
        return failInt(PdfCodes::NoDocument);
    return m_newDoc->drawImage(left, top, width, height) ? 1 : failInt(PdfCodes::InvalidArgument);
}

int PdfComponent::DrawTextBox(double left, double top, double width, double height, const QString& text,
                              int alignment)
{
    if (!creating())
        return failInt(PdfCodes::NoDocument);
    return m_newDoc->drawText(left, top, width, height, text, alignment) ? 1
                                                                         : failInt(PdfCodes::InvalidArgument);
}

int PdfComponent::AddCJKFont(int fontCode)
{
    if (!creating())
        return failInt(PdfCodes::NoDocument);
    // Slot 0 is empty so a CjkFont code indexes its family directly.
    static const char* const families[] = {nullptr,
                                           "Noto Sans CJK SC",
                                           "Noto Sans CJK TC",
                                           "Noto Sans CJK JP",
                                           "Noto Sans CJK KR",
                                           "Noto Sans Mono CJK SC",
                                           "Noto Serif CJK SC"};
    if (fontCode < PdfCodes::CjkSimplifiedSans || fontCode > PdfCodes::CjkSimplifiedSerif)
        return failInt(PdfCodes::InvalidArgument);
    m_newDoc->setFontFamily(QString::fromLatin1(families[fontCode]));
    // Answers the code it was given.
    return fontCode;
}

int PdfComponent::SetPDFAMode(int mode)
{
    if (!creating())
        return failInt(PdfCodes::NoDocument);
    if (mode < PdfCodes::PdfAOff || mode > PdfCodes::PdfA2b)
        return failInt(PdfCodes::InvalidArgument);
    // PdfA1b and PdfA2b both turn on the same PDF/A setting.
    m_newDoc->setPdfA(mode != PdfCodes::PdfAOff);
    return 1;
}

int PdfComponent::SetOrigin(int origin)
{
    if (!creating())
        return failInt(PdfCodes::NoDocument);
    if (origin != PdfCodes::OriginBottomLeft && origin != PdfCodes::OriginTopLeft)
        return failInt(PdfCodes::InvalidArgument);
    m_newDoc->setOrigin(origin);
    return 1;
}

int PdfComponent::SetTextColor(double red, double green, double blue)
{
    if (!creating())
        return failInt(PdfCodes::NoDocument);
    for (double v : {red, green, blue}) {
        // Written as a negated range test so NaN is refused too.
        if (!(v >= 0 && v <= 1))
            return failInt(PdfCodes::InvalidArgument);
    }
    m_newDoc->setTextColor(QColor::fromRgbF(float(red), float(green), float(blue)));
    return 1;
}

// Answers empty bytes without setting an error when no new document exists; an empty render sets
// InternalError.
QByteArray PdfComponent::renderNewDocument()
{
    if (!m_newDoc)
        return {};
    QByteArray bytes = m_newDoc->render();
    if (bytes.isEmpty())
        setError(PdfCodes::InternalError);
    return bytes;
}

void RegisterFullPdfComponent()
{
    // A factory for this full component is registered under the PDF library's ProgId.
    PdfComponentRegistry::Register(PdfComponentRegistry::kPdfLibraryProgId,
                                   [] { return std::make_unique<PdfComponent>(); });
}
