#pragma once

#include "pdf/view/PdfViewServices.h"

class IUserInteraction;
class QWidget;

// The print dialog over pages 1 to pageCount, proposing the choice's range; false when cancelled
// (or when the dialog's library could not be loaded). It lives in libpellam_printdialog.so with
// Qt's print support, which is loaded on the first print instead of at the start.
bool ChoosePrinter(QWidget* owner, IUserInteraction& user, PdfPrintChoice& choice, int pageCount);
