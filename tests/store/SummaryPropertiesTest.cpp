/*
 * Tests ReadSummaryProperties against files built on the spot in a temporary folder. Classic
 * Office storage is written with libgsf, OOXML and ODF packages are written with libzip, and other
 * files are raw bytes. Each test writes one file, reads it into a SummaryProperties, and checks
 * the title, subject, author, keywords, comments and category. A failed read must return false and
 * leave the fields empty.
 */
#include "propertyreaders/SummaryPropertiesReader.h"

#include <QFile>
#include <QTemporaryDir>

// glib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gsf/gsf.h>
#pragma pop_macro("signals")
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// The name is duplicated because the metadata keeps the pointers it receives for both the name and
// the heap-allocated GValue, so neither is freed here.
void setText(GsfDocMetaData* meta, const char* name, const char* text)
{
    GValue* value = g_new0(GValue, 1);
    g_value_init(value, G_TYPE_STRING);
    g_value_set_string(value, text);
    gsf_doc_meta_data_insert(meta, g_strdup(name), value);
}

// The last argument chooses the document-summary property-set layout over the summary layout. An
// ASSERT failure returns only from this helper.
void writeStream(GsfOutfile* storage, const char* name, GsfDocMetaData* meta, bool document)
{
    GsfOutput* stream = gsf_outfile_new_child(storage, name, FALSE);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(gsf_doc_meta_data_write_to_msole(meta, stream, document));
    gsf_output_close(stream);
    g_object_unref(stream);
}

// A classic Office file with both property sets.
void writeOle(const QString& path, bool withSummary)
{
    // libgsf must be initialised before any of its objects are created.
    gsf_init();
    GError* error = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    ASSERT_TRUE(sink);
    // The storage writes into the stdio sink, so the storage is closed before either object is
    // released.
    GsfOutfile* storage = gsf_outfile_msole_new(sink);
    if (withSummary) {
        GsfDocMetaData* summary = gsf_doc_meta_data_new();
        setText(summary, GSF_META_NAME_TITLE, "年度报告");
        setText(summary, GSF_META_NAME_SUBJECT, "Finance");
        setText(summary, GSF_META_NAME_CREATOR, "Li Wei");
        setText(summary, GSF_META_NAME_KEYWORDS, "budget;2026");
        setText(summary, GSF_META_NAME_DESCRIPTION, "draft");
        writeStream(storage, "\005SummaryInformation", summary, FALSE);
        g_object_unref(summary);
    }
    // The document-summary set is always written, so a file without the summary set is still
    // readable and still has a category.
    GsfDocMetaData* documentSummary = gsf_doc_meta_data_new();
    setText(documentSummary, GSF_META_NAME_CATEGORY, "Reports");
    writeStream(storage, "\005DocumentSummaryInformation", documentSummary, TRUE);
    g_object_unref(documentSummary);
    gsf_output_close(GSF_OUTPUT(storage));
    g_object_unref(storage);
    g_object_unref(sink);
}

void writeZip(const QString& path, const char* entry, const QByteArray& xml)
{
    int error = 0;
    // ZIP_TRUNCATE replaces any existing archive at this path.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_TRUE(archive);
    static const char mimetype[] = "application/octet-stream";
    // The mimetype entry is added first, ahead of the entry under test.
    zip_source_t* first = zip_source_buffer(archive, mimetype, sizeof mimetype - 1, 0);
    zip_file_add(archive, "mimetype", first, ZIP_FL_OVERWRITE);
    // zip_source_buffer with a freep of 0 neither copies nor frees the data, and zip_close reads
    // it. So the copy must live on the heap until after the close.
    QByteArray* kept = new QByteArray(xml);
    zip_source_t* source = zip_source_buffer(archive, kept->constData(), kept->size(), 0);
    ASSERT_GE(zip_file_add(archive, entry, source, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(archive), 0);
    delete kept;
}

void writeFile(const QString& path, const QByteArray& data)
{
    // QFile closes itself when it goes out of scope, which flushes the data before the read.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

class SummaryPropertiesTest : public ::testing::Test
{
protected:
    // Each test gets a fresh temporary folder, and names are taken as UTF-8 inside it.
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
};

TEST_F(SummaryPropertiesTest, ReadsBothOlePropertySets)
{
    writeOle(path("a.doc"), true);
    SummaryProperties p;
    ASSERT_TRUE(ReadSummaryProperties(path("a.doc"), p));
    EXPECT_EQ(p.title, QStringLiteral("年度报告"));
    EXPECT_EQ(p.subject, QStringLiteral("Finance"));
    // The author and comments come from the creator and description entries of the summary set;
    // the category comes from the document-summary set.
    EXPECT_EQ(p.author, QStringLiteral("Li Wei"));
    EXPECT_EQ(p.keywords, QStringLiteral("budget;2026"));
    EXPECT_EQ(p.comments, QStringLiteral("draft"));
    EXPECT_EQ(p.category, QStringLiteral("Reports"));
}

TEST_F(SummaryPropertiesTest, OleStorageWithoutSummaryIsReadableButEmpty)
{
    writeOle(path("b.xls"), false);
    SummaryProperties p;
    ASSERT_TRUE(ReadSummaryProperties(path("b.xls"), p));
    // With no summary set, the title stays empty, but the category from the other set is still
    // read.
    EXPECT_TRUE(p.title.isEmpty());
    EXPECT_EQ(p.category, QStringLiteral("Reports"));
}

TEST_F(SummaryPropertiesTest, ReadsOoxmlCoreProperties)
{
    writeZip(path("c.docx"), "docProps/core.xml",
             R"(<?xml version="1.0" encoding="UTF-8"?>
<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties"
 xmlns:dc="http://purl.org/dc/elements/1.1/">
 <dc:title>Plan</dc:title><dc:subject>Work</dc:subject><dc:creator>Zhang San</dc:creator>
 <cp:keywords>a;b</cp:keywords><dc:description>note</dc:description><cp:category>Memo</cp:category>
 <cp:lastModifiedBy>Other</cp:lastModifiedBy>
</cp:coreProperties>)");
    SummaryProperties p;
    ASSERT_TRUE(ReadSummaryProperties(path("c.docx"), p));
    EXPECT_EQ(p.title, QStringLiteral("Plan"));
    EXPECT_EQ(p.subject, QStringLiteral("Work"));
    // The author is dc:creator, not cp:lastModifiedBy.
    EXPECT_EQ(p.author, QStringLiteral("Zhang San"));
    EXPECT_EQ(p.keywords, QStringLiteral("a;b"));
    EXPECT_EQ(p.comments, QStringLiteral("note"));
    EXPECT_EQ(p.category, QStringLiteral("Memo"));
}

TEST_F(SummaryPropertiesTest, ReadsOdfMetaWithSeveralKeywords)
{
    writeZip(path("d.odt"), "meta.xml",
             R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/">
 <office:meta><dc:title>Minutes</dc:title><dc:creator>Last Editor</dc:creator>
 <meta:initial-creator>Wang Wu</meta:initial-creator><meta:keyword>one</meta:keyword>
 <meta:keyword>two</meta:keyword><meta:document-statistic meta:page-count="1"/></office:meta>
</office:document-meta>)");
    SummaryProperties p;
    ASSERT_TRUE(ReadSummaryProperties(path("d.odt"), p));
    EXPECT_EQ(p.title, QStringLiteral("Minutes"));
    // The author is meta:initial-creator, not dc:creator. Several meta:keyword elements are joined
    // with ';'.
    EXPECT_EQ(p.author, QStringLiteral("Wang Wu"));
    EXPECT_EQ(p.keywords, QStringLiteral("one;two"));
}

// Files without a property reader fail the way a file without property storage does.
TEST_F(SummaryPropertiesTest, FilesWithoutPropertyStorageFail)
{
    // Each file has a name, or a start of content, that a reader might accept, but none holds
    // readable property storage. The last name does not exist at all.
    writeFile(path("e.txt"), "plain text");
    writeFile(path("f.doc"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 broken", 15));
    writeZip(path("g.zip"), "readme.txt", "no package");
    writeFile(path("h.docx"), "PK\x03\x04 truncated");
    for (const char* name : {"e.txt", "f.doc", "g.zip", "h.docx", "missing.doc"}) {
        SummaryProperties p;
        // The title is set beforehand to prove that a failed read clears what was already in the
        // output.
        p.title = QStringLiteral("stale");
        EXPECT_FALSE(ReadSummaryProperties(path(name), p)) << name;
        EXPECT_TRUE(p.title.isEmpty()) << name;
    }
}

} // namespace
