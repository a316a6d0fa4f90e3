#include "propertyreaders/SummaryPropertiesReader.h"

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

// glib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gsf/gsf.h>
#pragma pop_macro("signals")
#include <zip.h>

#include <memory>
#include <mutex>

namespace {

template <typename T> struct GObjectDeleter
{
    void operator()(T* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

void initGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

QString textOfValue(const GValue* value)
{
    if (!value)
        return QString();
    if (G_VALUE_HOLDS_STRING(value))
        return QString::fromUtf8(g_value_get_string(value));
    if (VAL_IS_GSF_DOCPROP_VECTOR(value)) {
        QStringList pieces;
        // The installed library exports only the value-array form of the vector.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        GValueArray* array = gsf_value_get_docprop_varray(value);
        for (guint i = 0; array && i < array->n_values; ++i) {
            const GValue* element = g_value_array_get_nth(array, i);
            if (G_VALUE_HOLDS_STRING(element))
                pieces << QString::fromUtf8(g_value_get_string(element));
        }
#pragma GCC diagnostic pop
        return pieces.join(QLatin1Char(';'));
    }
    return QString();
}

QString lookup(GsfDocMetaData* meta, const char* name)
{
    GsfDocProp* prop = gsf_doc_meta_data_lookup(meta, name);
    return prop ? textOfValue(gsf_doc_prop_get_val(prop)) : QString();
}

// Reads one property stream into meta; false when the stream is absent or broken.
bool readStream(GsfInfile* storage, const char* name, GsfDocMetaData* meta)
{
    GObjectPtr<GsfInput> stream(gsf_infile_child_by_name(storage, name));
    if (!stream)
        return false;
    GError* error = gsf_doc_meta_data_read_from_msole(meta, stream.get());
    if (error) {
        g_error_free(error);
        return false;
    }
    return true;
}

bool readOle(const QString& path, SummaryProperties& properties)
{
    initGsf();
    GError* error = nullptr;
    GObjectPtr<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(path).constData(), &error));
    if (error)
        g_error_free(error);
    if (!input)
        return false;
    error = nullptr;
    GObjectPtr<GsfInfile> storage(gsf_infile_msole_new(input.get(), &error));
    if (error)
        g_error_free(error);
    if (!storage)
        return false;

    GObjectPtr<GsfDocMetaData> documentSummary(gsf_doc_meta_data_new());
    if (readStream(storage.get(), "\005DocumentSummaryInformation", documentSummary.get()))
        properties.category = lookup(documentSummary.get(), GSF_META_NAME_CATEGORY);

    GObjectPtr<GsfDocMetaData> summary(gsf_doc_meta_data_new());
    if (!readStream(storage.get(), "\005SummaryInformation", summary.get()))
        return true; // a storage without a summary set: nothing to read, but no failure
    properties.title = lookup(summary.get(), GSF_META_NAME_TITLE);
    properties.subject = lookup(summary.get(), GSF_META_NAME_SUBJECT);
    properties.author = lookup(summary.get(), GSF_META_NAME_CREATOR);
    properties.keywords = lookup(summary.get(), GSF_META_NAME_KEYWORDS);
    properties.comments = lookup(summary.get(), GSF_META_NAME_DESCRIPTION);
    return true;
}

struct ZipCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// The whole entry, or a null array when the package has no such entry.
QByteArray readEntry(zip_t* archive, const char* name)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return QByteArray();
    // Core property parts are a few kilobytes; refuse anything that would not be one.
    if (stat.size > 16 * 1024 * 1024)
        return QByteArray();
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file)
        return QByteArray();
    QByteArray data(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    if (read != static_cast<zip_int64_t>(stat.size))
        return QByteArray();
    return data.isNull() ? QByteArray("") : data;
}

void appendPiece(QString& text, const QString& piece)
{
    if (piece.isEmpty())
        return;
    if (!text.isEmpty())
        text += QLatin1Char(';');
    text += piece;
}

// docProps/core.xml of OOXML and meta.xml of ODF use the same Dublin Core names for most fields.
bool parseCoreXml(const QByteArray& xml, SummaryProperties& properties)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        if (name == u"coreProperties" || name == u"document-meta" || name == u"meta")
            continue; // containers: descend
        // ODF has no category element; other programs keep it as a user-defined property.
        const bool odfCategory =
            name == u"user-defined" &&
            reader.attributes().value(QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:meta:1.0"),
                                      QStringLiteral("name")) == u"Category";
        const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        if (name == u"title")
            properties.title = text;
        else if (name == u"subject")
            properties.subject = text;
        else if (name == u"creator" && properties.author.isEmpty())
            properties.author = text;
        else if (name == u"initial-creator")
            properties.author = text; // ODF: the author is the first creator, dc:creator the last editor
        else if (name == u"keywords")
            properties.keywords = text;
        else if (name == u"keyword")
            appendPiece(properties.keywords, text);
        else if (name == u"description")
            properties.comments = text;
        else if (name == u"category" || odfCategory)
            properties.category = text;
    }
    return !reader.hasError();
}

bool readPackage(const QString& path, SummaryProperties& properties)
{
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return false;
    QByteArray xml = readEntry(archive.get(), "docProps/core.xml");
    if (xml.isNull())
        xml = readEntry(archive.get(), "meta.xml");
    if (xml.isNull())
        return false; // a zip that is no document package
    SummaryProperties read;
    if (!parseCoreXml(xml, read))
        return false;
    properties = read;
    return true;
}

} // namespace

// The types that carry summary properties; other files are not even opened, which keeps the
// intake of many plain files cheap.
bool MayHaveSummaryProperties(const QString& path)
{
    static const QSet<QString> types = {
        // OLE2 compound files
        QStringLiteral("doc"), QStringLiteral("dot"), QStringLiteral("xls"), QStringLiteral("xlt"),
        QStringLiteral("ppt"), QStringLiteral("pot"), QStringLiteral("pps"), QStringLiteral("msg"),
        QStringLiteral("vsd"), QStringLiteral("pub"), QStringLiteral("mpp"), QStringLiteral("wps"),
        // OOXML packages
        QStringLiteral("docx"), QStringLiteral("docm"), QStringLiteral("dotx"), QStringLiteral("dotm"),
        QStringLiteral("xlsx"), QStringLiteral("xlsm"), QStringLiteral("xltx"), QStringLiteral("xltm"),
        QStringLiteral("pptx"), QStringLiteral("pptm"), QStringLiteral("potx"), QStringLiteral("potm"),
        QStringLiteral("ppsx"), QStringLiteral("ppsm"), QStringLiteral("vsdx"),
        // ODF packages
        QStringLiteral("odt"), QStringLiteral("ott"), QStringLiteral("ods"), QStringLiteral("ots"),
        QStringLiteral("odp"), QStringLiteral("otp"), QStringLiteral("odg"), QStringLiteral("otg"),
        QStringLiteral("odf"), QStringLiteral("odm")};
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < path.lastIndexOf(QLatin1Char('/')))
        return false;
    // Asked for every file added: no extension of another length is even folded.
    const qsizetype length = path.size() - dot - 1;
    return (length == 3 || length == 4) && types.contains(path.sliced(dot + 1).toCaseFolded());
}

bool ReadSummaryProperties(const QString& path, SummaryProperties& properties)
{
    properties = SummaryProperties();
    if (!MayHaveSummaryProperties(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(8);
    file.close();
    static const QByteArray oleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    bool ok = false;
    if (head == oleMagic)
        ok = readOle(path, properties);
    else if (head.startsWith("PK\x03\x04"))
        ok = readPackage(path, properties);
    if (!ok)
        properties = SummaryProperties();
    return ok;
}
