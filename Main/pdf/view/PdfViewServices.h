#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// Everything the PDF window's commands reach outside the view, handed in by whoever makes the
// view: the program's dialogs, message boxes, desktop and windows, or a test's answers.
struct PdfViewServices
{
    enum Button
    {
        Ok = 1,
        Cancel = 2,
        Yes = 6,
        No = 7
    };
    enum Buttons
    {
        OkOnly = 0,
        YesNo = 4
    };

    // A message box; answers one of Button.
    std::function<int(const QString& text, Buttons buttons)> ask;
    // The save dialog (title, proposed path); empty when cancelled.
    std::function<QString(const QString& title, const QString& proposed)> chooseSaveFile;
    // The print dialog on the printer, pages 1 to pageCount; false when cancelled.
    std::function<bool(QPrinter& printer, int pageCount)> choosePrinter;
    // Runs the document properties dialog on the path; true when it saved (OK).
    std::function<bool(const QString& path, const QString& startPage)> runPropertiesDialog;
    // The path's file becomes a file of the library anew; false when the library did not open.
    std::function<bool(const QString& libraryPath, const QString& path)> reimportFile;
    // Opens the file in a new PDF window with that library path.
    std::function<void(const QString& path, const QString& libraryPath)> openFileWithViewer;
    // Hands the file to the desktop's default reader.
    std::function<void(const QString& path)> openInReader;
    // Runs a command through the program's command router, which asks every command's state
    // anew afterwards; false when nothing handled it (the view then runs it itself).
    std::function<bool(int id)> route;
    // Destroys the view's window (its frame), later, once the command returned.
    std::function<void()> closeWindow;

    // Answers Ok (or the default) when no ask is set.
    int message(const QString& text, Buttons buttons = OkOnly) const
    {
        return ask ? ask(text, buttons) : (buttons == YesNo ? No : Ok);
    }
};
