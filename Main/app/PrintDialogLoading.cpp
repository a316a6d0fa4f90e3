#include "app/PrintDialog.h"
#include "app/ProgramModules.h"

bool ChoosePrinter(QWidget* owner, IUserInteraction& user, PdfPrintChoice& choice, int pageCount)
{
    using Function = bool (*)(QWidget*, IUserInteraction&, PdfPrintChoice&, int);
    static const auto choose =
        reinterpret_cast<Function>(ProgramModuleSymbol("libpellam_printdialog.so", "PellamChoosePrinter"));
    return choose && choose(owner, user, choice, pageCount);
}
