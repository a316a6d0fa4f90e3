/*
 * Loads the print dialog plugin on the first print and forwards to it. It passes
 * IsHeldDatabaseFile so the dialog can refuse a held library file as the print target, and returns
 * false when the plugin does not load.
 */
#include "app/PrintDialog.h"

#include "Platform/plugins/PluginLoader.h"
#include "store/dbfiles/HeldDatabaseFiles.h"

bool ChoosePrinter(QWidget* owner, IUserInteraction& user, PdfPrintChoice& choice, int pageCount)
{
    auto* plugin = LoadPlugin<IPrintDialogPlugin>("libpellam_printdialog.so");
    return plugin && plugin->choosePrinter(owner, user, choice, pageCount,
                                           static_cast<bool (*)(const QString&)>(IsHeldDatabaseFile));
}
