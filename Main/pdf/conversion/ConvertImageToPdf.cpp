/*
 * Converts one image into a single-page PDF through the PDF component, then hands it to the shared
 * filing code. Each failed step shows its own message and returns 0, which the caller takes as the
 * cue to print the file instead. A file that is not a component image, an invalid target or an
 * unusable component also returns 0, but with no message.
 */
#include "pdf/conversion/ConvertImageToPdf.h"

#include "pdf/conversion/ConversionTarget.h"
#include "pdf/conversion/ConvertedPdfFiling.h"

#include "pdf/binding/PdfLibraryDispatch.h"
#include "store/files/DiskFull.h"
#include "store/host/StoreHost.h"
#include "store/tables/LibraryContext.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString tr(const char* text)
{
    // Uses the dialog's translation context, so these messages share the dialog's translations.
    return QCoreApplication::translate("CConvertToPDFDlg", text);
}

} // namespace

bool IsComponentImage(const QString& name)
{
    static const QStringList kImages = {QStringLiteral("jpg"),  QStringLiteral("gif"), QStringLiteral("tif"),
                                        QStringLiteral("bmp"),  QStringLiteral("png"), QStringLiteral("ico"),
                                        QStringLiteral("tiff"), QStringLiteral("jpeg")};
    return kImages.contains(QFileInfo(name).suffix().toLower());
}

int ConvertImageToPdf(const QString& sourcePath, const PdfInfoRecord& record, int collectionId,
                      const ConversionTarget& target, IStoreHost& host)
{
    // These checks come before the component is created, so a non-image never loads it.
    if (!IsComponentImage(record.Name) || !target.isValid())
        return 0;
    CPdfLibraryDispatch pdf;
    if (!pdf.Created())
        return 0;

    const bool repositoryMode = target.context->repositoryFlag == LibraryMode::Repository;
    const QString output =
        ConvertedPdfFiling::OutputPath(sourcePath, record.Name, repositoryMode, target.context->database);
    // An empty path means no folder or no title was found (see OutputPath), so nothing is written.
    if (output.isEmpty()) {
        host.message(tr("无法保存 PDF 文档"), QString(), IStoreHost::Error);
        return 0;
    }

    auto fail = [&](const char* text) {
        host.message(tr(text), QString(), IStoreHost::Error);
        return 0;
    };
    if (pdf.NewDocument() == 0)
        return fail("无法创建新的 PDF 文档");
    if (pdf.AddImageFromFile(sourcePath) == 0)
        return fail("无法将图像添加到 PDF 文档");
    const int width = pdf.ImageWidth();
    const int height = pdf.ImageHeight();
    // The page takes the image's own size, so the single page holds the whole image at its own
    // dimensions.
    if (pdf.SetPageDimensions(width, height) == 0)
        return fail("无法在 PDF 文档中设置页面尺寸");
    if (pdf.DrawImage(0, height, width, height) == 0)
        return fail("无法在 PDF 文档中绘制图像");
    // A failed save is reported through CopyFailureMessage with the output folder and the source's
    // size, so that a full disk there is told as such.
    if (pdf.SaveToFile(output) == 0) {
        host.message(CopyFailureMessage(QFileInfo(output).absolutePath(), QFileInfo(sourcePath).size(),
                                        tr("无法保存 PDF 文档")),
                     QString(), IStoreHost::Error);
        return 0;
    }

    // Only a negative count (adding raised) gives 0. Zero files added still gives 1, because
    // FileInLibrary has already named the record in its message, and printing the file again would
    // not help.
    if (ConvertedPdfFiling::FileInLibrary(output, record, collectionId, target, host) < 0)
        return 0;
    return 1;
}
