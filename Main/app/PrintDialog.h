#pragma once

#include "pdf/view/PdfViewServices.h"

#include <QtPlugin>

class IUserInteraction;
class QString;
class QWidget;

// The interface of the plugin libpellam_printdialog.so, the print dialog with Qt's print support.
class IPrintDialogPlugin
{
public:
    // True for a path that the process holds open as a library (the dialog must not open it).
    using HeldFileCheck = bool (*)(const QString& path);
    virtual ~IPrintDialogPlugin() = default;
    // The dialog of ChoosePrinter below.
    virtual bool choosePrinter(QWidget* owner, IUserInteraction& user, PdfPrintChoice& choice, int pageCount,
                               HeldFileCheck heldFile) = 0;
};
#define PELLAM_PRINT_DIALOG_IID "com.pellam.Document.PrintDialog/1"
Q_DECLARE_INTERFACE(IPrintDialogPlugin, PELLAM_PRINT_DIALOG_IID)

// The print dialog over pages 1 to pageCount, proposing the choice's range; false when cancelled
// (or when the dialog's plugin could not be loaded). It lives in libpellam_printdialog.so with
// Qt's print support, which is loaded on the first print instead of at the start.
bool ChoosePrinter(QWidget* owner, IUserInteraction& user, PdfPrintChoice& choice, int pageCount);
