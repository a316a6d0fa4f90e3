// The PDF window's print dialog lives in a library that the program loads on the first print; the
// dialog's choice of printer, pages and copies comes back through it, and a cancel prints nothing.
#include "ScriptedUserInteraction.h"
#include "app/PrintDialog.h"

#include <gtest/gtest.h>

#include <QPrintDialog>
#include <QPrinter>

namespace {

// The scripted user stands in for the person at the dialog: onRun receives the dialog the code
// runs, and its return value is taken as that dialog's result.
TEST(PrintDialogLoadingTest, TheChoiceComesBackThroughTheLoadedDialog)
{
    ScriptedUserInteraction user;
    int shownFrom = 0;
    int shownTo = 0;
    int shownMax = 0;
    // Records what the dialog was opened with, then acts as a user who picks PDF output, pages 2
    // to 3 and two copies; any dialog other than a print dialog is rejected.
    user.onRun = [&](QDialog& dialog) {
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        if (!print)
            return int(QDialog::Rejected);
        QPrinter* printer = print->printer();
        shownFrom = printer->fromPage();
        shownTo = printer->toPage();
        shownMax = print->maxPage();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QStringLiteral("/tmp/out.pdf"));
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(2, 3);
        printer->setCopyCount(2);
        return int(QDialog::Accepted);
    };
    PdfPrintChoice choice;
    choice.fromPage = 1;
    choice.toPage = 9;
    // The last argument is the page count: it comes back as the dialog's maximum page, 9, while
    // the choice's 1 to 9 becomes the printer's first and last page.
    ASSERT_TRUE(ChoosePrinter(nullptr, user, choice, 9));
    EXPECT_EQ(shownFrom, 1);
    EXPECT_EQ(shownTo, 9);
    EXPECT_EQ(shownMax, 9);
    EXPECT_EQ(choice.range, PdfPrintChoice::PageRange);
    EXPECT_EQ(choice.fromPage, 2);
    EXPECT_EQ(choice.toPage, 3);
    EXPECT_EQ(choice.outputFile, QStringLiteral("/tmp/out.pdf"));
    EXPECT_EQ(choice.copies, 2);
}

TEST(PrintDialogLoadingTest, ACancelledDialogChoosesNothing)
{
    ScriptedUserInteraction user;
    user.onRun = [](QDialog&) { return int(QDialog::Rejected); };
    PdfPrintChoice choice;
    choice.fromPage = 1;
    choice.toPage = 4;
    // A rejected dialog makes ChoosePrinter return false and leaves the choice with its default
    // range and no output file.
    EXPECT_FALSE(ChoosePrinter(nullptr, user, choice, 4));
    EXPECT_EQ(choice.range, PdfPrintChoice::AllPages);
    EXPECT_TRUE(choice.outputFile.isEmpty());
}

} // namespace
