/*
 * Runs the conversion dialog over the chosen library files once CheckTarget has confirmed an open
 * library. The records come from the file ids, filtered by isConvertible, and the result is true
 * only when the dialog is accepted.
 */
#include "pdf/conversion/ConvertLibraryFiles.h"

#include "pdf/conversion/ConversionRecords.h"
#include "pdf/conversion/ConvertToPDFDlg.h"

#include "store/tables/LibraryContext.h"

bool ConvertLibraryFiles(const ConversionTarget& target, const QList<int>& fileIds,
                         const std::function<bool(const QString& path)>& isConvertible, IStoreHost& host,
                         QWidget* parent)
{
    if (!CConvertToPDFDlg::CheckTarget(target, host))
        return false;
    CConvertToPDFDlg dialog(target, ConversionRecords::FromFileIds(*target.context, fileIds, isConvertible),
                            host, nullptr, parent);
    return dialog.DoModal() == QDialog::Accepted;
}
