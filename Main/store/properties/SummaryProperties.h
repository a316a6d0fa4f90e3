#pragma once

#include <QString>

// The six texts a document file carries about itself: the PDF document information, the OLE2
// property sets of classic Office files and the core properties of OOXML and ODF packages.
struct SummaryProperties
{
    QString title;
    QString subject;
    QString author; // several authors joined with ";"
    QString category;
    QString keywords; // several keywords joined with ";"
    QString comments;
};

// Which of the six summary properties a write carries.
struct SummaryFields
{
    bool title = false;
    bool subject = false;
    bool author = false;
    bool category = false;
    bool keywords = false;
    bool comments = false;
};

enum class SummaryWrite
{
    Written,
    // Nothing flagged said something new; the file was not touched.
    Unchanged,
    // The file's type keeps no properties that can be written (plain files).
    Unsupported,
    // A classic Office (OLE2) file: rewriting its compound storage could lose what it holds, so
    // it is left alone.
    Refused,
    // The write did not succeed; the file is as it was.
    Failed
};
