/*
 * Makes a file's picture at a set size: a fresh freedesktop thumbnail cache entry, else the first
 * page of a PDF through the PDF dispatch, else the image read by Qt. Callers set the path and
 * size, then call ExtractThumbnail. Results larger than the size are scaled down keeping
 * proportions. The static helpers centre a picture in a square cell and pick the icon of a file's
 * type, caching it per type.
 */
#include "browser/filelist/ThumbnailExtractor.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QStandardPaths>
#include <QStyle>
#include <QUrl>

#include "pdf/binding/PdfLibraryDispatch.h"
#include "store/dbfiles/HeldDatabaseFiles.h"

// Created on the first PDF and kept for the object's life, so an object that never meets a PDF
// never builds the dispatch.
struct CThumbnailExtractor::Pdf
{
    CPdfLibraryDispatch dispatch;
};

CThumbnailExtractor::CThumbnailExtractor() = default;
CThumbnailExtractor::~CThumbnailExtractor() = default;

void CThumbnailExtractor::SetPath(const QString& path)
{
    m_path = path;
}

void CThumbnailExtractor::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

QImage CThumbnailExtractor::ExtractThumbnail()
{
    // An open database is never read with a descriptor of our own (it would drop the locks on it).
    if (m_path.isEmpty() || !QFileInfo(m_path).isFile() || IsHeldDatabaseFile(m_path))
        return {};
    // A cached picture too small for the cell (a HiDPI cell asks for more pixels) is made anew.
    QImage image = FromThumbnailCache(m_path, qMax(m_width, m_height));
    if (image.isNull()) {
        if (QFileInfo(m_path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
            image = imageFromPdf();
        else
            image = imageFromReader();
    }
    // When nothing could be made from the file, a fresh cached picture of any size is taken: for a
    // 240-pixel cell with only a 128-pixel entry, the first look-up rejects it and this one
    // accepts it.
    if (image.isNull())
        image = FromThumbnailCache(m_path);
    if (image.isNull())
        return {};
    // Cached pictures may be larger than asked, e.g. 256 pixels for a 120 cell; smaller ones are
    // never enlarged.
    if (image.width() > m_width || image.height() > m_height)
        image = image.scaled(m_width, m_height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage CThumbnailExtractor::FromThumbnailCache(const QString& path, int minimumSide)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    // The cache names each entry by the MD5 hex of the file's URI plus ".png", as the freedesktop
    // thumbnail specification does.
    const QByteArray uri = QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded();
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + ".png";
    QString cacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cacheHome.isEmpty())
        cacheHome = QDir::homePath() + "/.cache";
    const qint64 mtime = info.lastModified().toSecsSinceEpoch();
    // Tried from the smallest size folder up; the first fresh entry large enough wins.
    for (const char* size : {"normal", "large", "x-large", "xx-large"}) {
        QImageReader reader(cacheHome + "/thumbnails/" + size + '/' + name, "png");
        if (!reader.canRead())
            continue;
        // The reader's own text keys stop at the first ':', so the stamps are read from the image.
        QImage image = reader.read();
        if (image.isNull())
            continue;
        // Stale entries (the file changed since) and entries of another file are not used.
        bool ok = false;
        // The stored time is text; it is parsed as a number and cut to whole seconds before it is
        // compared.
        const qint64 stored = static_cast<qint64>(image.text(QStringLiteral("Thumb::MTime")).toDouble(&ok));
        if (!ok || stored != mtime)
            continue;
        const QString thumbUri = image.text(QStringLiteral("Thumb::URI"));
        // An entry with no URI stamp is accepted.
        if (!thumbUri.isEmpty() && thumbUri.toUtf8() != uri)
            continue;
        if (qMax(image.width(), image.height()) < minimumSide)
            continue;
        return image;
    }
    return {};
}

QImage CThumbnailExtractor::imageFromReader() const
{
    QImageReader reader(m_path);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    const QSize full = reader.size();
    // The reader decodes straight to the smaller size: 4000 x 3000 for a 120 x 120 cell reads 120
    // x 90. With no known size it decodes in full, and ExtractThumbnail scales it afterwards.
    if (full.isValid() && (full.width() > m_width || full.height() > m_height))
        reader.setScaledSize(full.scaled(m_width, m_height, Qt::KeepAspectRatio));
    return reader.read();
}

QImage CThumbnailExtractor::imageFromPdf()
{
    if (!m_pdf)
        m_pdf = std::make_unique<Pdf>();
    CPdfLibraryDispatch& pdf = m_pdf->dispatch;
    const int handle = pdf.DAOpenFile(m_path, QString());
    // A handle of 0 means the file could not be opened.
    if (handle == 0)
        return {};
    QImage image;
    const int page = pdf.DAFindPage(handle, 1);
    const double width = pdf.DAGetPageWidth(handle, page);
    const double height = pdf.DAGetPageHeight(handle, page);
    if (width > 0 && height > 0) {
        // Just enough resolution for the cell; the page is scaled down to it afterwards.
        const double longest = qMax(width, height) / 72.0;
        // A 612 x 792 point page is 11 inches long; for a 120-pixel cell, 120 / 11 gives 10, plus
        // 1 is 11 dpi, about 121 pixels. The result is kept between 8 and 150.
        const int dpi = qBound(8, int(qMax(m_width, m_height) / longest) + 1, 150);
        const QByteArray bmp = pdf.DARenderPageToVariant(handle, page, dpi);
        // A rendering that does not load as BMP leaves the image null.
        image.loadFromData(bmp, "BMP");
    }
    // Closed on every path once opened.
    pdf.DACloseFile(handle);
    return image;
}

QImage CThumbnailExtractor::FitToCell(const QImage& image, int cell, const QColor& background)
{
    QImage picture = image;
    if (picture.width() > cell || picture.height() > cell)
        picture = picture.scaled(cell, cell, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // An exact square needs no canvas; it is converted only, so both paths give the same format.
    if (picture.width() == cell && picture.height() == cell)
        return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(cell, cell, QImage::Format_ARGB32_Premultiplied);
    result.fill(background);
    QPainter painter(&result);
    // Centred with whole-pixel offsets: a 100 x 75 picture in a 100 cell is drawn at y 12.
    painter.drawImage((cell - picture.width()) / 2, (cell - picture.height()) / 2, picture);
    return result;
}

QIcon CThumbnailExtractor::DefaultIcon()
{
    // Built once, on the first call: the theme's icon first, else the style's file icon when an
    // application exists, else a null icon.
    static const QIcon icon = [] {
        QIcon themed = QIcon::fromTheme(QStringLiteral("text-x-generic"));
        if (!themed.isNull())
            return themed;
        return qApp ? QApplication::style()->standardIcon(QStyle::SP_FileIcon) : QIcon();
    }();
    return icon;
}

QIcon CThumbnailExtractor::GetShellIcon(bool small, const QString& path)
{
    Q_UNUSED(small); // a QIcon serves every size; the list asks for the one it draws.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return DefaultIcon();
    // By type only, without opening the file; one theme look-up per type.
    static QHash<QString, QIcon> byType;
    static const QMimeDatabase mimes;
    // The type comes from the file name alone; the file is not opened.
    const QMimeType type = mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    auto found = byType.constFind(type.name());
    if (found != byType.constEnd())
        return *found;
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = DefaultIcon();
    byType.insert(type.name(), icon);
    return icon;
}
