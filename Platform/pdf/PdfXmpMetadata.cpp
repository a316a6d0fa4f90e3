/*
 * Rewrites an XMP packet with a streaming reader and writer, copying every node through while
 * replacing or dropping the properties that mirror changed information entries. kProperties maps
 * each information key to a namespace, a local name and a value form. changed looks a name up
 * there and prepares the new text, converting PDF dates with xmpDate. updated walks the packet,
 * tracking the prefix bound to the RDF namespace so that new rdf:Alt, rdf:Seq and rdf:li elements
 * use it. writeStart copies start tags with their declarations and attributes, applying changes to
 * properties written as attributes.
 */
#include "Platform/pdf/PdfXmpMetadata.h"

#include "Platform/pdf/PdfCodes.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace PdfXmp {

namespace {

// Matched against namespace declarations to learn which prefix this packet uses for RDF.
constexpr char16_t kRdf[] = u"http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// How a property's value is laid out inside its element, and so how a new value is written.
enum class Form
{
    Text,
    Alternative, // rdf:Alt of languages: the x-default item
    Sequence,    // rdf:Seq: one item
    Date,
};

struct Property
{
    int key;
    const char16_t* space;
    const char16_t* name;
    Form form;
};

constexpr char16_t kDc[] = u"http://purl.org/dc/elements/1.1/";
constexpr char16_t kPdf[] = u"http://ns.adobe.com/pdf/1.3/";
constexpr char16_t kXmp[] = u"http://ns.adobe.com/xap/1.0/";

// Looked up by namespace URI and local name, so a packet that binds these namespaces to other
// prefixes still matches.
constexpr Property kProperties[] = {
    {PdfCodes::InfoAuthor, kDc, u"creator", Form::Sequence},
    {PdfCodes::InfoTitle, kDc, u"title", Form::Alternative},
    {PdfCodes::InfoSubject, kDc, u"description", Form::Alternative},
    {PdfCodes::InfoKeywords, kPdf, u"Keywords", Form::Text},
    {PdfCodes::InfoCreator, kXmp, u"CreatorTool", Form::Text},
    {PdfCodes::InfoProducer, kPdf, u"Producer", Form::Text},
    {PdfCodes::InfoCreationDate, kXmp, u"CreateDate", Form::Date},
    {PdfCodes::InfoModDate, kXmp, u"ModifyDate", Form::Date},
};

// The changed property named so, with its new text (converted for dates); null when there is none
// or a date cannot be converted.
const Property* changed(QStringView space, QStringView name, const std::map<int, QString>& changes,
                        QString& value)
{
    // The first entry with the name decides. If its key is not among the changes, the answer is
    // null and the node is copied unchanged.
    for (const Property& p : kProperties) {
        if (space != QStringView(p.space) || name != QStringView(p.name))
            continue;
        const auto it = changes.find(p.key);
        if (it == changes.end())
            return nullptr;
        // A non-empty date is converted; an empty text stays empty and means removal.
        value = p.form == Form::Date && !it->second.isEmpty() ? xmpDate(it->second) : it->second;
        // A date that does not convert answers null, so the old property is kept rather than
        // removed. For example, "yesterday" gives an empty xmpDate and so null.
        return p.form == Form::Date && !it->second.isEmpty() && value.isEmpty() ? nullptr : &p;
    }
    return nullptr;
}

// Everything is written under the names the packet uses, prefixes and declarations as they were.
void writeStart(QXmlStreamWriter& w, const QXmlStreamReader& r, const std::map<int, QString>& changes,
                bool& any)
{
    // Namespace declarations are written as ordinary attributes under their own prefixes, so the
    // output binds exactly what the input did.
    w.writeStartElement(r.qualifiedName().toString());
    for (const QXmlStreamNamespaceDeclaration& ns : r.namespaceDeclarations())
        w.writeAttribute(ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                               : QStringLiteral("xmlns:") + ns.prefix().toString(),
                         ns.namespaceUri().toString());
    for (const QXmlStreamAttribute& a : r.attributes()) {
        QString value;
        // A property given as an attribute, as on rdf:Description, takes the new text, or is left
        // out when that text is empty. Either way it counts as a change.
        if (changed(a.namespaceUri(), a.name(), changes, value)) {
            any = true;
            if (!value.isEmpty())
                w.writeAttribute(a.qualifiedName().toString(), value);
            continue;
        }
        w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
    }
}

} // namespace

QString xmpDate(const QString& pdfDate)
{
    // The year is required. Month, day, hour, minute and second are optional but only in that
    // order, followed by Z or a signed offset whose apostrophes and minutes are optional.
    static const QRegularExpression date(QStringLiteral(
        R"(^(?:D:)?(\d{4})(\d{2})?(\d{2})?(\d{2})?(\d{2})?(\d{2})?(?:([Zz])|([+-])(\d{2})'?(\d{2})?'?)?$)"));
    const QRegularExpressionMatch m = date.match(pdfDate.trimmed());
    if (!m.hasMatch())
        return {};
    auto part = [&](int i, const char* fallback) {
        return m.captured(i).isEmpty() ? QString::fromLatin1(fallback) : m.captured(i);
    };
    // Missing month or day become 01. For example, "D:2012" gives "2012-01-01" and "D:2012031509"
    // gives "2012-03-15T09:00:00".
    QString text = m.captured(1) + u'-' + part(2, "01") + u'-' + part(3, "01");
    // The time, and with it any zone, is written only when an hour is present, so
    // "D:20120315+08'00'" gives the date alone.
    if (!m.captured(4).isEmpty()) {
        text += u'T' + m.captured(4) + u':' + part(5, "00") + u':' + part(6, "00");
        if (!m.captured(7).isEmpty())
            text += u'Z';
        else if (!m.captured(8).isEmpty())
            text += m.captured(8) + m.captured(9) + u':' + part(10, "00");
    }
    return text;
}

QByteArray updated(const QByteArray& packet, const std::map<int, QString>& changes)
{
    QXmlStreamReader r(packet);
    QByteArray out;
    QXmlStreamWriter w(&out);
    // "rdf" until a start element declares the RDF namespace. The latest such declaration stays in
    // use even after its element ends.
    QString rdf = QStringLiteral("rdf");
    bool any = false;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartDocument:
            // An XML declaration is written only when the packet had one.
            if (!r.documentVersion().isEmpty())
                w.writeStartDocument(r.documentVersion().toString());
            break;
        case QXmlStreamReader::StartElement: {
            for (const QXmlStreamNamespaceDeclaration& ns : r.namespaceDeclarations()) {
                if (ns.namespaceUri() == QStringView(kRdf))
                    rdf = ns.prefix().toString();
            }
            QString value;
            const Property* p = changed(r.namespaceUri(), r.name(), changes, value);
            if (!p) {
                writeStart(w, r, changes, any);
                break;
            }
            any = true;
            // Removal: the whole element, contents included, is consumed unread, so no EndElement
            // for it reaches the writer.
            if (value.isEmpty()) {
                r.skipCurrentElement();
                break;
            }
            writeStart(w, r, changes, any);
            // An Alt or Seq value becomes a single item. The old items, such as other languages or
            // further authors, are dropped with the old content below.
            if (p->form == Form::Alternative || p->form == Form::Sequence) {
                w.writeStartElement(
                    rdf + (p->form == Form::Alternative ? QStringLiteral(":Alt") : QStringLiteral(":Seq")));
                w.writeStartElement(rdf + QStringLiteral(":li"));
                if (p->form == Form::Alternative)
                    w.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("x-default"));
                w.writeCharacters(value);
                w.writeEndElement();
                w.writeEndElement();
            } else {
                w.writeCharacters(value);
            }
            // Consumes the old content and the end tag, so the writeEndElement after it is the
            // only close of this element.
            r.skipCurrentElement();
            w.writeEndElement();
            break;
        }
        case QXmlStreamReader::EndElement:
            // Each EndElement that arrives belongs to a start tag copied through writeStart, so
            // starts and ends stay balanced.
            w.writeEndElement();
            break;
        // CDATA sections stay CDATA, so their text is not re-escaped.
        case QXmlStreamReader::Characters:
            if (r.isCDATA())
                w.writeCDATA(r.text().toString());
            else
                w.writeCharacters(r.text().toString());
            break;
        case QXmlStreamReader::Comment:
            w.writeComment(r.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            w.writeProcessingInstruction(r.processingInstructionTarget().toString(),
                                         r.processingInstructionData().toString());
            break;
        // Other tokens, such as a DTD or entity references, are not copied.
        default:
            break;
        }
    }
    // A packet that fails to parse part way is not returned, even if changes were already applied
    // to its start.
    if (r.hasError() || !any)
        return {};
    return out;
}

} // namespace PdfXmp
