// The plugin libpellam_printdialog.so: the print dialog on a printer of Qt's print support, which
// the main program loads on its first print instead of at its start.

#include "app/PrintDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

namespace {

using HeldFileCheck = IPrintDialogPlugin::HeldFileCheck;

// Qt's dialog for printing to a file tries to open the chosen file when it is accepted, and its
// browse button runs Qt's own file dialog, which reads the files it lists. A descriptor of an open
// library closed drops the process's locks on it: the file is asked of the program first, and the
// browse button runs the program's chooser.
class PrintDialog : public QPrintDialog
{
public:
    PrintDialog(QPrinter* printer, QWidget* owner, IUserInteraction& user, HeldFileCheck heldFile)
        : QPrintDialog(printer, owner), m_user(user), m_heldFile(heldFile),
          m_file(findChild<QLineEdit*>(QStringLiteral("filename")))
    {
        auto* browse = findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
        auto* buttons = findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
        if (!m_file || !browse || !buttons)
            return;
        disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
        connect(browse, &QAbstractButton::clicked, this, &PrintDialog::browse);
        // OK checks the fields (opening the file) before it accepts.
        disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            if (!refusesFile() && !QMetaObject::invokeMethod(this, "_q_checkFields"))
                accept();
        });
    }

    void accept() override
    {
        if (!refusesFile())
            QPrintDialog::accept();
    }

private:
    bool refusesFile()
    {
        if (!m_file || !m_file->isEnabled() || !m_heldFile || !m_heldFile(m_file->text()))
            return false;
        m_user.message(QCoreApplication::translate("PrintDialog", "无法打印到文件 %1：它是打开的文件库")
                           .arg(m_file->text()),
                       QString(), IUserInteraction::Warning, this);
        return true;
    }

    void browse()
    {
        const QString chosen =
            m_user.saveFileName(this, QPrintDialog::tr("Print To File ..."), QString(), m_file->text());
        if (chosen.isEmpty())
            return;
        m_file->setText(chosen);
        // The last printer of the list prints to a PDF file.
        if (auto* printers = findChild<QComboBox*>(QStringLiteral("printers")))
            printers->setCurrentIndex(printers->count() - 1);
    }

    IUserInteraction& m_user;
    HeldFileCheck m_heldFile;
    QLineEdit* m_file;
};

} // namespace

class PrintDialogPlugin : public QObject, public IPrintDialogPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PELLAM_PRINT_DIALOG_IID)
    Q_INTERFACES(IPrintDialogPlugin)

public:
    bool choosePrinter(QWidget* owner, IUserInteraction& user, PdfPrintChoice& choice, int pageCount,
                       HeldFileCheck heldFile) override;
};

bool PrintDialogPlugin::choosePrinter(QWidget* owner, IUserInteraction& user, PdfPrintChoice& choice,
                                      int pageCount, HeldFileCheck heldFile)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(choice.fromPage, choice.toPage);
    PrintDialog dialog(&printer, owner, user, heldFile);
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

#include "PrintDialogModule.moc"
