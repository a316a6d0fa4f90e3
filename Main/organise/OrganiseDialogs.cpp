/*
 * Chooses the dialog by how many ids arrive and runs it through seams.user, so the returned code
 * is whatever that run returns; no ids shows nothing.
 */
#include "organise/OrganiseDialogs.h"

#include "organise/GetInfoDlg.h"
#include "organise/MultipleProfileInformationDlg.h"

int ShowFileInformation(LibraryContext& context, const QList<int>& fileIds, DialogSeams& seams,
                        QWidget* parent)
{
    if (fileIds.isEmpty())
        return 0;
    if (fileIds.size() == 1) {
        CGetInfoDlg dialog(fileIds, context, seams, parent);
        return seams.user->run(dialog);
    }
    CMultipleProfileInformationDlg dialog(fileIds, context, seams, parent);
    return seams.user->run(dialog);
}
