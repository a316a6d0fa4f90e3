/*
 * Writes changed summary properties back into a zip-based Office or OpenDocument package by
 * rewriting one XML part of it. WriteSummaryPropertiesToFile checks the file's signature, reads
 * the current values through the reader, then takes the first entry of kPackages that the archive
 * holds. targetsFor turns the flagged values that differ from the current ones into Target
 * records. rewriteXml streams the part through, replacing or dropping matched elements and
 * appending the rest at the container's end. The new part goes back into the archive through
 * libzip, which commits it only on a successful close.
 */
#include "propertyreaders/SummaryPropertiesWriter.h"
#include "propertyreaders/SummaryPropertiesReader.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Namespace URIs that targets are matched against; rewriteXml also uses them to pick the prefix
// dc, cp or meta for an element whose namespace the part never declared.
const QString kDc = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString kCp = QStringLiteral("http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kMeta = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:meta:1.0");

// One element to be given a new text; repeated elements (ODF keywords) get one per piece, and no
// text at all removes the element. A named element (an ODF user-defined property) is matched by
// its meta:name too.
struct Target
{
    QString ns;
    QString name;
    QStringList texts;
    // Empty for ordinary elements; a brace initialisation with three values leaves it empty.
    QString metaName{};
    // Set once the target's pieces were emitted, so later repeats of the element are only dropped
    // and the container's end does not add them again.
    bool written = false;
};

const QString kUserDefined = QStringLiteral("user-defined");
// ODF has no category element; other programs keep it as a user-defined property of this name.
const QString kCategoryName = QStringLiteral("Category");

// One kind of property part: its zip entry, the container element whose end receives the targets
// not yet written, and whether the ODF set of targets applies.
struct Package
{
    const char* entry;
    QString containerNs;
    QString containerName;
    bool odf;
};

// Tried in the same order the reader tries its parts, so the current values come from the part
// that gets rewritten.
const Package kPackages[] = {
    {"docProps/core.xml", kCp, QStringLiteral("coreProperties"), false},
    {"meta.xml", kOffice, QStringLiteral("meta"), true},
};

// The XML with the targets' elements given their new texts, missing ones added at the end of the
// container; a null array when the XML cannot be read or has no container. Everything else is
// copied with its own prefixes, so the part reads as the program that made it wrote it.
QByteArray rewriteXml(const QByteArray& xml, const Package& package, QList<Target>& targets)
{
    QXmlStreamReader reader(xml);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    // Maps a namespace URI to the prefix the document declared for it, filled as declarations are
    // copied; only declarations on elements already passed are known.
    QHash<QString, QString> prefixes;
    bool sawContainer = false;
    auto writeTarget = [&](Target& target) {
        QString prefix = prefixes.value(target.ns);
        // A namespace not yet declared gets a fixed prefix and its own xmlns attribute on each
        // element written, so the output stays well formed.
        const bool declare = prefix.isEmpty();
        if (declare)
            prefix = target.ns == kDc   ? QStringLiteral("dc")
                     : target.ns == kCp ? QStringLiteral("cp")
                                        : QStringLiteral("meta");
        // One element per piece; an empty list writes nothing, which is how a cleared property
        // disappears.
        for (const QString& text : std::as_const(target.texts)) {
            writer.writeStartElement(prefix + QLatin1Char(':') + target.name);
            if (declare)
                writer.writeAttribute(QStringLiteral("xmlns:") + prefix, target.ns);
            if (!target.metaName.isEmpty()) {
                writer.writeAttribute(prefix + QStringLiteral(":name"), target.metaName);
                writer.writeAttribute(prefix + QStringLiteral(":value-type"), QStringLiteral("string"));
            }
            writer.writeCharacters(text);
            writer.writeEndElement();
        }
        target.written = true;
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // A reader error ends the copy; hasError below then turns the result into a null array.
        if (token == QXmlStreamReader::Invalid)
            break;
        switch (token) {
        case QXmlStreamReader::StartElement: {
            Target* hit = nullptr;
            // When several targets match, the last one in the list wins; a user-defined element
            // matches only when it carries the right meta:name.
            for (Target& target : targets) {
                if (reader.namespaceUri() == target.ns && reader.name() == target.name &&
                    (target.metaName.isEmpty() ||
                     reader.attributes().value(kMeta, QStringLiteral("name")) == target.metaName))
                    hit = &target;
            }
            if (hit) {
                // The old element gives way; repeated ones are all replaced by the new pieces.
                reader.skipCurrentElement();
                // Only the first occurrence emits the new texts: three old meta:keyword elements
                // and the pieces {a, b} leave two elements where the first old one stood.
                if (!hit->written)
                    writeTarget(*hit);
                break;
            }
            // The element keeps its original qualified name, and its namespace declarations are
            // re-emitted as attributes, so the writer invents no prefixes of its own.
            writer.writeStartElement(reader.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration& declaration : reader.namespaceDeclarations()) {
                const QString prefix = declaration.prefix().toString();
                prefixes.insert(declaration.namespaceUri().toString(), prefix);
                writer.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns")
                                                       : QStringLiteral("xmlns:") + prefix,
                                      declaration.namespaceUri().toString());
            }
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            break;
        }
        case QXmlStreamReader::EndElement:
            // Targets still missing go in just before the container closes.
            if (reader.namespaceUri() == package.containerNs && reader.name() == package.containerName) {
                sawContainer = true;
                for (Target& target : targets) {
                    if (!target.written)
                        writeTarget(target);
                }
            }
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        default:
            // Everything else, such as the XML declaration, comments, processing instructions and
            // the document's end, is copied as the reader saw it.
            writer.writeCurrentToken(reader);
            break;
        }
    }
    // A part without the expected container, including an entry that could not be read, gives no
    // output, which the caller reports as Failed.
    if (reader.hasError() || !sawContainer)
        return QByteArray();
    return out;
}

// Only fields that are flagged and differ from the current value produce a target: a flagged title
// "Report" over "Draft" yields dc:title with {"Report"}, a flagged empty title yields dc:title
// with no texts, and a flagged unchanged title yields nothing.
QList<Target> targetsFor(const Package& package, const SummaryProperties& values, const SummaryFields& fields,
                         const SummaryProperties& current)
{
    QList<Target> targets;
    // A flagged empty value clears the property: the element goes.
    auto want = [&](bool flagged, const QString& value, const QString& now, const QString& ns,
                    const QString& name, const QString& metaName = QString()) {
        if (flagged && value != now)
            targets.append({ns, name, value.isEmpty() ? QStringList() : QStringList{value}, metaName});
        return flagged && value != now;
    };
    want(fields.title, values.title, current.title, kDc, QStringLiteral("title"));
    want(fields.subject, values.subject, current.subject, kDc, QStringLiteral("subject"));
    want(fields.comments, values.comments, current.comments, kDc, QStringLiteral("description"));
    if (package.odf) {
        // The reader falls back on the last editor when there is no first creator: a cleared
        // author clears both.
        if (want(fields.author, values.author, current.author, kMeta, QStringLiteral("initial-creator")) &&
            values.author.isEmpty())
            targets.append({kDc, QStringLiteral("creator"), {}});
        // The category matches meta:user-defined with meta:name Category; when written anew it
        // gets that name and the value-type string.
        want(fields.category, values.category, current.category, kMeta, kUserDefined, kCategoryName);
        if (fields.keywords) {
            QStringList pieces;
            // Pieces are trimmed and empty ones dropped, then compared in joined form with the
            // reader's semicolon-joined text: "a; b;;c" becomes {a, b, c} and changes nothing when
            // the file already holds a;b;c.
            for (const QString& piece : values.keywords.split(QLatin1Char(';'))) {
                if (!piece.trimmed().isEmpty())
                    pieces << piece.trimmed();
            }
            if (pieces.join(QLatin1Char(';')) != current.keywords)
                targets.append({kMeta, QStringLiteral("keyword"), pieces});
        }
    } else {
        // Each OOXML field is a single element; author maps to dc:creator, while keywords and
        // category live in the core-properties namespace.
        want(fields.author, values.author, current.author, kDc, QStringLiteral("creator"));
        want(fields.keywords, values.keywords, current.keywords, kCp, QStringLiteral("keywords"));
        want(fields.category, values.category, current.category, kCp, QStringLiteral("category"));
    }
    return targets;
}

struct ZipDiscard
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Reads an entry by index under the same 16 MiB ceiling as the reader; any failure gives a null
// array.
QByteArray readWholeEntry(zip_t* archive, zip_int64_t index)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        stat.size > 16 * 1024 * 1024)
        return QByteArray();
    zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!file)
        return QByteArray();
    QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    if (read != zip_int64_t(stat.size))
        return QByteArray();
    return data;
}

} // namespace

// Returns Refused for a compound file, Unsupported for a non-zip file or one the reader cannot
// read, Unchanged when no flagged value differs, Written once the archive was committed, and
// Failed on any I/O or parse error.
SummaryWrite WriteSummaryPropertiesToFile(const QString& path, const SummaryProperties& values,
                                          const SummaryFields& fields)
{
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return SummaryWrite::Failed;
    // Only the first eight bytes are needed: the compound-file signature the reader also tests, or
    // the zip local header.
    const QByteArray head = probe.read(8);
    probe.close();
    static const QByteArray oleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head == oleMagic)
        return SummaryWrite::Refused;
    if (!head.startsWith("PK\x03\x04"))
        return SummaryWrite::Unsupported;

    SummaryProperties current;
    // The current values decide which flagged fields really change; a type the reader does not
    // accept by its extension ends here.
    if (!ReadSummaryProperties(path, current))
        return SummaryWrite::Unsupported;

    int error = 0;
    // Opened without ZIP_RDONLY, so changes are staged until zip_close.
    std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(QFile::encodeName(path).constData(), 0, &error));
    if (!archive)
        return SummaryWrite::Failed;
    // Only the first part present is edited; every path through the body returns.
    for (const Package& package : kPackages) {
        const zip_int64_t index = zip_name_locate(archive.get(), package.entry, 0);
        if (index < 0)
            continue;
        QList<Target> targets = targetsFor(package, values, fields, current);
        // Nothing to change: the archive is discarded untouched.
        if (targets.isEmpty())
            return SummaryWrite::Unchanged;
        const QByteArray xml = readWholeEntry(archive.get(), index);
        const QByteArray rewritten = rewriteXml(xml, package, targets);
        if (rewritten.isEmpty())
            return SummaryWrite::Failed;
        // With the last argument 1, libzip frees the buffer with free once the source owns it, so
        // the buffer must come from malloc and not from the QByteArray.
        void* buffer = std::malloc(size_t(rewritten.size()));
        if (!buffer)
            return SummaryWrite::Failed;
        std::memcpy(buffer, rewritten.constData(), size_t(rewritten.size()));
        zip_source_t* source = zip_source_buffer(archive.get(), buffer, zip_uint64_t(rewritten.size()), 1);
        if (!source) {
            // No source was made, so the buffer is still ours to free.
            std::free(buffer);
            return SummaryWrite::Failed;
        }
        if (zip_file_replace(archive.get(), zip_uint64_t(index), source, 0) != 0) {
            // A source the archive did not take is freed here, and the buffer with it.
            zip_source_free(source);
            return SummaryWrite::Failed;
        }
        // The new part is stored deflated.
        zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
        // libzip writes the new archive to a temporary file in the same folder and renames it over
        // the original only when everything was written; unchanged members are copied as stored.
        if (zip_close(archive.get()) != 0)
            return SummaryWrite::Failed; // the deleter discards; the original stays
        // A successful zip_close already frees the archive, so the deleter must not discard it
        // again.
        archive.release();
        return SummaryWrite::Written;
    }
    // Reached when the archive holds neither property part.
    return SummaryWrite::Unsupported;
}
