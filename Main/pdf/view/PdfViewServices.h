#pragma once

#include "store/host/UserInteraction.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// What the print dialog chose: the pages and where they go.
struct PdfPrintChoice
{
    enum Range
    {
        AllPages,
        PageRange,
        CurrentPage
    };
    Range range = AllPages;
    // Counted from 1; the dialog's proposal, the chosen range for PageRange.
    int fromPage = 0;
    int toPage = 0;
    // Empty: the default printer.
    QString printerName;
    // Not empty: a print to this file instead of a printer.
    QString outputFile;
    int copies = 1;
};

// Everything the PDF window's commands reach outside the view, handed in by whoever makes the
// view: the program's user interaction, desktop and windows, or a test's.
struct PdfViewServices
{
    // Where the view asks the user: its boxes carry caption and belong to owner.
    IUserInteraction* user = nullptr;
    QString caption;
    QPointer<QWidget> owner;
    // The print dialog over pages 1 to pageCount, proposing the choice's range; false when
    // cancelled.
    std::function<bool(PdfPrintChoice& choice, int pageCount)> choosePrinter;
    // Runs the document properties dialog on the path; true when it saved (OK).
    std::function<bool(const QString& path, const QString& startPage)> runPropertiesDialog;
    // The path's file becomes a file of the library anew; false when the library did not open.
    std::function<bool(const QString& libraryPath, const QString& path)> reimportFile;
    // Why the window may not write its file to target: a file of the library's rows, an open
    // database or one of the program's own, as a message naming it; empty when it may. Unset, the
    // store's rule without the library's rows is asked.
    std::function<QString(const QString& libraryPath, const QString& target)> targetRefusal;
    // Opens the file in a new PDF window with that library path.
    std::function<void(const QString& path, const QString& libraryPath)> openFileWithViewer;
    // Hands the file to the desktop's default reader.
    std::function<void(const QString& path)> openInReader;
    // Runs a command through the program's command router, which asks every command's state
    // anew afterwards; false when nothing handled it (the view then runs it itself).
    std::function<bool(int id)> route;
    // Destroys the view's window (its frame), later, once the command returned.
    std::function<void()> closeWindow;

    // A warning, or a question with Yes and No; answers one of IUserInteraction::Button (Ok, or
    // No to a question, without a user).
    int message(const QString& text, IUserInteraction::Buttons buttons = IUserInteraction::OkOnly) const
    {
        const bool question = buttons == IUserInteraction::YesNo;
        if (!user)
            return question ? IUserInteraction::No : IUserInteraction::Ok;
        return user->ask(text, caption, buttons,
                         question ? IUserInteraction::Question : IUserInteraction::Warning, owner);
    }
    // The save dialog for a PDF (title, proposed path); empty when cancelled.
    QString chooseSaveFile(const QString& title, const QString& proposed) const
    {
        return user ? user->saveFileName(owner, title, QStringLiteral("*.pdf"), proposed,
                                         QStringLiteral("pdf"))
                    : QString();
    }
};
