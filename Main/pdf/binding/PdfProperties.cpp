#include "pdf/binding/PdfProperties.h"

#include "pdf/binding/PdfBindingLogging.h"
#include "pdf/binding/PdfLibraryDispatch.h"
#include "pdf/binding/TextToInt.h"

#include <QDebug>

#include <new>

namespace {

enum InformationKey
{
    kVersion = 0,
    kAuthor = 1,
    kTitle = 2,
    kSubject = 3,
    kKeywords = 4
};

// "1.7" gives 7; a text without a point is read whole ("2" gives 2); an empty one gives 0.
int minorVersionOf(const QString& version)
{
    const qsizetype point = version.indexOf(u'.');
    return TextToInt(point < 0 ? QStringView(version) : QStringView(version).mid(point + 1));
}

// Version texts compared as (major, minor); the major number is 1 when the text has no point.
bool isHigher(int major, int minor, const QString& than)
{
    const qsizetype point = than.indexOf(u'.');
    const int thanMajor = point < 0 ? 1 : TextToInt(QStringView(than).left(point));
    const int thanMinor = minorVersionOf(than);
    return major != thanMajor ? major > thanMajor : minor > thanMinor;
}

bool readProperties(const QString& path, PdfInfoRecord& record)
{
    record.Title.clear();
    record.Author.clear();
    record.Subject.clear();
    record.Keywords.clear();
    record.FastWebView = 0;
    record.MinorVersion = 6;

    CPdfLibraryDispatch pdf;
    if (!pdf.Created())
        return false;
    if (pdf.LoadFromFile(path, QString()) != 1) {
        // Nothing to read: the information of a file that did not load is empty.
        const int code = pdf.LastErrorCode();
        qCDebug(lcPdfBinding, "PDF information of %s not read, component error %d", qPrintable(path), code);
        return true;
    }
    const QString version = pdf.GetInformation(kVersion);
    if (pdf.Result().isValid())
        record.MinorVersion = minorVersionOf(version);
    record.Author = pdf.GetInformation(kAuthor);
    record.Title = pdf.GetInformation(kTitle);
    record.Subject = pdf.GetInformation(kSubject);
    record.Keywords = pdf.GetInformation(kKeywords);
    return true;
}

bool writeProperties(const QString& path, const PdfInfoRecord& record)
{
    CPdfLibraryDispatch pdf;
    if (!pdf.Created())
        return false;
    if (pdf.LoadFromFile(path, QString()) != 1)
        return false;

    const QString fileVersion = pdf.GetInformation(kVersion);
    if (fileVersion.isEmpty() || isHigher(1, record.MinorVersion, fileVersion))
        pdf.SetInformation(kVersion, QStringLiteral("1.%1").arg(record.MinorVersion));
    pdf.SetInformation(kAuthor, record.Author);
    pdf.SetInformation(kTitle, record.Title);
    pdf.SetInformation(kSubject, record.Subject);
    pdf.SetInformation(kKeywords, record.Keywords);
    return pdf.SaveToFile(path) != 0;
}

} // namespace

// Copying a text argument is the one thing that can throw: that reads as a failure.
bool ReadPdfProperties(const QString& path, PdfInfoRecord& record)
{
    try {
        return readProperties(path, record);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int ReadPdfInformation(const QString& path, PdfInfoRecord& record)
{
    return ReadPdfProperties(path, record) ? 1 : 0;
}

bool WritePdfProperties(const QString& path, const PdfInfoRecord& record)
{
    try {
        return writeProperties(path, record);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
