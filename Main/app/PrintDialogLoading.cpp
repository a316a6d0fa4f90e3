#include "app/PrintDialog.h"
#include "app/ProgramModules.h"

#include "store/dbfiles/HeldDatabaseFiles.h"

bool ChoosePrinter(QWidget* owner, IUserInteraction& user, PdfPrintChoice& choice, int pageCount)
{
    using Function = bool (*)(QWidget*, IUserInteraction&, PdfPrintChoice&, int, bool (*)(const QString&));
    static const auto choose =
        reinterpret_cast<Function>(ProgramModuleSymbol("libpellam_printdialog.so", "PellamChoosePrinter"));
    return choose &&
           choose(owner, user, choice, pageCount, static_cast<bool (*)(const QString&)>(IsHeldDatabaseFile));
}
