#pragma once

#include <QString>

// One PDF file's document information as it travels between the intake, the conversion and the
// properties dialogs. A plain value; whoever fills it sets the two numbers.
struct PdfInfoRecord
{
    QString Path;
    QString Name;
    QString Title;
    QString Author;
    QString Subject;
    QString Keywords;
    int FastWebView = 0;
    // The document's version is 1 point this number.
    int MinorVersion = 0;
    // Given to a library row made from this file.
    QString Comments;

    bool operator==(const PdfInfoRecord&) const = default;
};
