/*
 * Makes the preview pane's picture for one request. PDFs are rendered at their first page by a PDF
 * component made for the call. Text files are first laid out by the same component into a one-page
 * PDF in a temporary folder, then rendered the same way. Pictures and other files go to the
 * thumbnail extractor. Every result carries the request's generation and path; a failure leaves a
 * null image and a translated message.
 */
#include "browser/panes/PreviewRender.h"

#include "browser/filelist/ThumbnailExtractor.h"

#include "Platform/pdf/PdfCodes.h"
#include "pdf/binding/PdfLibraryDispatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

QString tr(const char* text)
{
    // The context matches the QT_TRANSLATE_NOOP marks below, so the marked strings find their
    // translations here.
    return QCoreApplication::translate("CPreviewPanel", text);
}

constexpr int kMaxResolution = 2400;

PreviewResult Failed(PreviewResult result, const char* message)
{
    result.image = QImage();
    result.message = tr(message);
    return result;
}

// The first page of the PDF at the path, fitted into the picture.
PreviewResult RenderFirstPage(CPdfLibraryDispatch& pdf, const QString& path, QSize pixels,
                              PreviewResult result)
{
    // A handle of 0 means the file did not open, so there is nothing to close.
    const int handle = pdf.DAOpenFile(path, QString());
    if (handle == 0)
        return Failed(std::move(result), QT_TRANSLATE_NOOP("CPreviewPanel", "无法打开此 PDF 文件"));
    const int page = pdf.DAFindPage(handle, 1);
    // The page size is read in points and turned into a resolution by FitResolution. A result of 0
    // (no usable size or an empty target) skips rendering and leaves the image null.
    const int dpi =
        FitResolution(pdf.DAGetPageWidth(handle, page), pdf.DAGetPageHeight(handle, page), pixels);
    QImage image;
    if (dpi > 0)
        image.loadFromData(pdf.DARenderPageToVariant(handle, page, dpi), "BMP");
    // Closed before the image is checked, so the handle is released on success and failure alike.
    pdf.DACloseFile(handle);
    if (image.isNull())
        return Failed(std::move(result), QT_TRANSLATE_NOOP("CPreviewPanel", "无法预览此文件"));
    result.image = std::move(image);
    return result;
}

// The text laid out on a page by the component, written into a private folder that goes with
// this call whatever happens, and rendered from there.
PreviewResult RenderText(CPdfLibraryDispatch& pdf, const PreviewRequest& request, PreviewResult result)
{
    PreviewText text;
    if (!ReadTextForPreview(request.path, text))
        return Failed(std::move(result), QT_TRANSLATE_NOOP("CPreviewPanel", "无法读取此文件"));
    if (text.encoding == PreviewTextEncoding::Binary)
        return Failed(std::move(result), QT_TRANSLATE_NOOP("CPreviewPanel", "此文件不是文本，无法预览"));

    pdf.NewDocument();
    pdf.SetPDFAMode();
    pdf.SetOrigin();
    pdf.SetInformation(PdfCodes::InfoVersion, QStringLiteral("1.9"));
    const QString placeholder = QStringLiteral("Pellam Document");
    // Every information code from InfoAuthor through InfoProducer gets the same placeholder text.
    for (int key = PdfCodes::InfoAuthor; key <= PdfCodes::InfoProducer; ++key)
        pdf.SetInformation(key, placeholder);
    if (text.cjk) {
        pdf.AddCJKFont(PdfCodes::CjkSimplifiedSans);
        pdf.AddCJKFont(PdfCodes::CjkSimplifiedMono);
    }
    pdf.SetPageSize(QStringLiteral("B5"));
    pdf.SetTextColor(0, 0, 0);
    pdf.DrawTextBox(25, 25, 400, 680, text.text);

    // QTemporaryDir replaces the XXXXXX with a unique suffix. The folder and the saved PDF are
    // removed when folder goes out of scope, after RenderFirstPage has read the file.
    QTemporaryDir folder(QDir(request.temporaryBase).filePath(QStringLiteral("pellam-preview-XXXXXX")));
    if (!folder.isValid())
        return Failed(std::move(result), QT_TRANSLATE_NOOP("CPreviewPanel", "无法预览此文件"));
    QFile::setPermissions(folder.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString page = folder.filePath(QStringLiteral("Tarnwick_Preview.pdf"));
    if (pdf.SaveToFile(page) == 0)
        return Failed(std::move(result), QT_TRANSLATE_NOOP("CPreviewPanel", "无法预览此文件"));
    return RenderFirstPage(pdf, page, request.pixels, std::move(result));
}

} // namespace

int FitResolution(double widthPoints, double heightPoints, QSize pixels)
{
    if (!(widthPoints > 0 && heightPoints > 0) || pixels.isEmpty())
        return 0;
    // Points are 1/72 inch, so pixels per point times 72 gives dots per inch; the smaller ratio
    // keeps the whole page inside the target. Example: a 595 x 842 point page into 400 x 300
    // pixels gives min(0.672, 0.356) x 72 = 25.6, floored to 25.
    const double dpi = std::min(pixels.width() / widthPoints, pixels.height() / heightPoints) * 72.0;
    // Kept between 1 and kMaxResolution, so a tiny target still renders and a huge one is capped.
    return int(std::clamp(std::floor(dpi), 1.0, double(kMaxResolution)));
}

PreviewResult MakePreview(const PreviewRequest& request)
{
    PreviewResult result;
    result.generation = request.generation;
    result.path = request.path;
    result.kind = DecidePreview(request.path, request.renderOption);
    switch (result.kind) {
    case PreviewKind::Keep:
        return result;
    case PreviewKind::Missing:
        return Failed(std::move(result), QT_TRANSLATE_NOOP("CPreviewPanel", "文件不存在，无法预览"));
    case PreviewKind::Pdf:
    case PreviewKind::Text: {
        CPdfLibraryDispatch pdf;
        if (!pdf.Created())
            return Failed(std::move(result), QT_TRANSLATE_NOOP("CPreviewPanel", "无法创建 PDF 组件"));
        if (result.kind == PreviewKind::Text)
            return RenderText(pdf, request, std::move(result));
        return RenderFirstPage(pdf, request.path, request.pixels, std::move(result));
    }
    case PreviewKind::Image:
    case PreviewKind::Other:
        break;
    }
    if (result.kind == PreviewKind::Other) {
        // Only a picture the desktop already made; the icon is the pane's to find.
        result.image = CThumbnailExtractor::FromThumbnailCache(request.path);
        return result;
    }
    CThumbnailExtractor extractor;
    extractor.SetPath(request.path);
    extractor.SetSize(request.pixels.width(), request.pixels.height());
    // A picture that does not decode shows its type's icon, as other files do.
    result.image = extractor.ExtractThumbnail();
    return result;
}
