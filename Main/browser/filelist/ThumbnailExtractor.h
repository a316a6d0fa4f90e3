#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

#include <memory>

// Thumbnails and icons of library files. One object per use; an object is used by one thread
// only (the PDF route creates its own component instance). GetShellIcon touches the icon theme
// and belongs to the user-interface thread.
class CThumbnailExtractor
{
public:
    CThumbnailExtractor();
    ~CThumbnailExtractor();
    CThumbnailExtractor(const CThumbnailExtractor&) = delete;
    CThumbnailExtractor& operator=(const CThumbnailExtractor&) = delete;

    void SetPath(const QString& path);
    void SetSize(int width, int height);

    // The file's picture, at most width x height and keeping its proportions: the freedesktop
    // thumbnail cache's when fresh, else made from the file (first page of a PDF, an image).
    // Null when the file has no picture.
    QImage ExtractThumbnail();

    // A fresh entry of the freedesktop thumbnail cache for a file whose longer side has at least
    // minimumSide pixels, or a null image.
    static QImage FromThumbnailCache(const QString& path, int minimumSide = 0);
    // The picture centred in a cell of that size on the background; larger pictures are scaled
    // down to fit first.
    static QImage FitToCell(const QImage& image, int cell, const QColor& background);
    // The icon of the file's type, or the default file icon when the file does not exist or the
    // theme has none.
    static QIcon GetShellIcon(bool small, const QString& path);
    static QIcon DefaultIcon();

private:
    QImage imageFromReader() const;
    QImage imageFromPdf();

    QString m_path;
    int m_width = 120;
    int m_height = 120;
    struct Pdf;
    std::unique_ptr<Pdf> m_pdf;
};
