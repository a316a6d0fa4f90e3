#include "propertyreaders/DocumentPropertyRouter.h"

#include "pdf/binding/PdfProperties.h"
#include "propertyreaders/SummaryPropertyFormats.h"
#include "store/dbfiles/HeldDatabaseFiles.h"
#include "store/files/IntakeFilters.h"

namespace {

// Takes value into target when it is flagged and new (an empty value clears it); notes the change.
void merge(bool flagged, const QString& value, QString& target, bool& changed)
{
    if (flagged && value != target) {
        target = value;
        changed = true;
    }
}

SummaryWrite writePdf(const QString& path, const SummaryProperties& values, const SummaryFields& fields)
{
    if (!(fields.title || fields.subject || fields.author || fields.keywords))
        return SummaryWrite::Unchanged;
    PdfInfoRecord current;
    if (!ReadPdfProperties(path, current))
        return SummaryWrite::Failed;
    PdfInfoRecord wanted = current;
    bool changed = false;
    merge(fields.title, values.title, wanted.Title, changed);
    merge(fields.subject, values.subject, wanted.Subject, changed);
    merge(fields.author, values.author, wanted.Author, changed);
    merge(fields.keywords, values.keywords, wanted.Keywords, changed);
    if (!changed)
        return SummaryWrite::Unchanged;
    return WritePdfProperties(path, wanted) ? SummaryWrite::Written : SummaryWrite::Failed;
}

} // namespace

bool DocumentPropertyRouter::read(const QString& path, SummaryProperties& texts)
{
    texts = SummaryProperties();
    // Only a file that is read is looked at: the check is a stat of its whole path, and most files
    // (text, images) have no properties to read.
    if (!readOpensFile(path) || IsHeldDatabaseFile(path))
        return false;
    if (HasPdfExtension(path)) {
        PdfInfoRecord info;
        ReadPdfInformation(path, info);
        texts.title = info.Title;
        texts.author = info.Author;
        texts.subject = info.Subject;
        texts.keywords = info.Keywords;
        return true;
    }
    return m_formats.read(path, texts);
}

bool DocumentPropertyRouter::readOpensFile(const QString& path) const
{
    return HasPdfExtension(path) || m_formats.mayHave(path);
}

SummaryWrite DocumentPropertyRouter::write(const QString& path, const SummaryProperties& values,
                                           const SummaryFields& fields)
{
    if (IsHeldDatabaseFile(path))
        return SummaryWrite::Failed;
    if (HasPdfExtension(path))
        return writePdf(path, values, fields);
    return m_formats.write(path, values, fields);
}
