#pragma once

#include <QString>

// Which of a file's six document properties something applies to.
struct DocumentFields
{
    bool title = false;
    bool author = false;
    bool subject = false;
    bool category = false;
    bool comments = false;
    bool tags = false;

    bool any() const { return title || author || subject || category || comments || tags; }
    DocumentFields inverted() const { return {!title, !author, !subject, !category, !comments, !tags}; }
};

// The six document texts that an import or a watched folder gives the files it adds; only the
// texts flagged in given override what a file says about itself.
struct DocumentTexts
{
    DocumentFields given;
    QString title;
    QString author;
    QString subject;
    QString category;
    QString comments;
    // Tag names separated by ";".
    QString tags;
};
