// The entry of libpellam_printdialog.so: the print dialog on a printer of Qt's print support,
// which the main program loads on its first print instead of at its start.

#include "pdf/view/PdfViewServices.h"

#include <QPrintDialog>
#include <QPrinter>

extern "C" __attribute__((visibility("default"))) bool
PellamChoosePrinter(QWidget* owner, IUserInteraction& user, PdfPrintChoice& choice, int pageCount)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(choice.fromPage, choice.toPage);
    QPrintDialog dialog(&printer, owner);
    dialog.setMinMax(1, pageCount);
    if (user.run(dialog) != QDialog::Accepted)
        return false;
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        choice.range = PdfPrintChoice::PageRange;
        break;
    case QPrinter::CurrentPage:
        choice.range = PdfPrintChoice::CurrentPage;
        break;
    default:
        choice.range = PdfPrintChoice::AllPages;
        break;
    }
    choice.fromPage = printer.fromPage();
    choice.toPage = printer.toPage();
    choice.printerName = printer.printerName();
    choice.outputFile = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    choice.copies = printer.copyCount();
    return true;
}
