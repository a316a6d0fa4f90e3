/*
 * Decides whether the PDF window may write its file to a path the user chose, and copies the file
 * there. Each function returns the message to show, or an empty string when the write may go ahead
 * or succeeded.
 */
#include "pdf/view/PdfFileWrites.h"

#include "pdf/view/PdfViewServices.h"

#include "store/dbfiles/ProtectedFiles.h"
#include "store/dbfiles/ReplacingWrite.h"

#include <QCoreApplication>

namespace PdfFileWrites {

QString targetRefusal(const PdfViewServices& services, const QString& libraryPath, const QString& target)
{
    // A check supplied in the services takes the place of the protected-file rule; only without
    // one does that rule apply.
    return services.targetRefusal ? services.targetRefusal(libraryPath, target)
                                  : ProtectedFileRefusal(target);
}

QString exportCopy(const PdfViewServices& services, const QString& source, const QString& target,
                   const QString& libraryPath)
{
    if (const QString refusal = targetRefusal(services, libraryPath, target); !refusal.isEmpty())
        return refusal;
    if (!CopyFileReplacing(source, target))
        return QCoreApplication::translate("CPDFView", "导出文件失败：%1").arg(target);
    return QString();
}

} // namespace PdfFileWrites
