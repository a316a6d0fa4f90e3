#pragma once

// A PDF written by hand from its objects (numbered from 1 in list order), with a correct
// cross-reference table: for tests that need a small, exact file without a PDF library.

#include <QByteArray>
#include <QList>

// trailerExtra goes into the trailer after /Root 1 0 R, e.g. " /Info 4 0 R".
inline QByteArray HandWrittenPdf(const QList<QByteArray>& objects, int minor = 4,
                                 const QByteArray& trailerExtra = QByteArray())
{
    QByteArray pdf = "%PDF-1." + QByteArray::number(minor) + "\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R" + trailerExtra +
           " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
