/*
 * Follows an information dialog's save. The first helper pushes a stored row's properties into its
 * file and gathers the paths that failed, and the second reports them in one warning.
 */
#include "organise/PropertyWriteBack.h"

#include "store/properties/DocumentProperties.h"
#include "store/properties/SummaryProperties.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TFiles.h"
#include "ui/DialogSeams.h"

#include <QCoreApplication>

void WriteEditedProperties(LibraryContext& context, CTFiles& record, QStringList& notWritten)
{
    if (context.repositoryFlag == LibraryMode::Repository || !context.properties)
        return;
    const SummaryWrite written = WriteDocumentProperties(record, *context.properties);
    // Only Refused and Failed count as not written.
    if (written == SummaryWrite::Refused || written == SummaryWrite::Failed)
        notWritten << record.Path;
}

void TellPropertiesNotWritten(DialogSeams& seams, const QStringList& notWritten)
{
    // Without a user seam the list is dropped.
    if (notWritten.isEmpty() || !seams.user)
        return;
    seams.user->message(QCoreApplication::translate("CMultipleProfileInformationDlg",
                                                    "属性已保存到文件库，但未能写入以下文件本身：\n%1")
                            .arg(notWritten.join(QLatin1Char('\n'))),
                        QString(), IStoreHost::Warning);
}
