/*
 * Builds Office Open XML and ODF zip packages with libzip, writes summary properties into them,
 * and checks the result three ways: the store's own ReadSummaryProperties, the raw XML of the
 * properties part, and a python3 zipfile listing of every member. pythonMembers prints one line
 * per member with its name, compression type and SHA-1 of its bytes. Comparing the listings from
 * before and after a write therefore shows exactly which members changed. Each parameterised case
 * names the one member allowed to differ. A last test gives non-package and broken files and
 * checks that their bytes stay the same.
 */
#include "propertyreaders/SummaryPropertiesWriter.h"
#include "TestProperties.h"
#include "propertyreaders/SummaryPropertiesReader.h"
#include "store/properties/DocumentProperties.h"
#include "store/tables/TFiles.h"

#include "DialogTestSupport.h"

#include <QProcess>

#include <zip.h>

namespace {

// One zip entry to create: name is the UTF-8 entry name, data gives the bytes, and stored selects
// no compression instead of deflate.
struct Member
{
    const char* name;
    QByteArray data;
    bool stored; // uncompressed, as ODF's mimetype must be
};

// A package made here with libzip: its members in order.
bool makePackage(const QString& path, const QList<Member>& members)
{
    int error = 0;
    // ZIP_TRUNCATE empties any file already at path, so the package holds exactly the listed
    // members; libzip's error code lands in error but is not reported.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const Member& member : members) {
        // The final 0 tells libzip not to free the buffer, so the bytes stay owned by the
        // QByteArray in members, which lives until the function returns.
        zip_source_t* source =
            zip_source_buffer(archive, member.data.constData(), zip_uint64_t(member.data.size()), 0);
        // A negative index means the entry was not added; false ends the build before any
        // compression is set.
        const zip_int64_t index = zip_file_add(archive, member.name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            return false;
        // The method is set per entry after adding it, and the final 0 keeps libzip's default
        // level.
        zip_set_file_compression(archive, zip_uint64_t(index), member.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 0);
    }
    // libzip writes the archive only at close, so a write failure shows up here and nowhere
    // earlier.
    return zip_close(archive) == 0;
}

// Every member's name and bytes, as Python's zipfile reads them.
QStringList pythonMembers(const QString& path)
{
    // testzip returns None only when every CRC checks, so the assert makes python exit non-zero on
    // a damaged archive; otherwise each entry prints as 'name type digest', e.g. a deflated member
    // shows 8 and a 40-hex SHA-1.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile, hashlib\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "assert z.testzip() is None\n"
                                 "for i in z.infolist(): print(i.filename, i.compress_type, "
                                 "hashlib.sha1(z.read(i)).hexdigest())\n"),
                  path});
    // A timeout or non-zero exit yields a single line with python's stderr, so the failure text
    // shows up in any mismatch message.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError())};
    // SkipEmptyParts drops the empty piece after the last newline, leaving one line per member.
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Returns the member decoded as UTF-8; the exit code is not checked, so a failure gives an empty
// string.
QString pythonRead(const QString& path, const char* member)
{
    QProcess python;
    python.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, zipfile\nsys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2])"
                        ".decode('utf-8'))\n"),
         path, QString::fromLatin1(member)});
    python.waitForFinished(30000);
    return QString::fromUtf8(python.readAllStandardOutput());
}

// A core part with an old title, a creator and a created element, so the tests can tell which
// properties a write changes and which it leaves.
const QByteArray kCoreXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>Old</dc:title><dc:creator>Ann</"
    "dc:creator>"
    "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2020-01-01T00:00:00Z</dcterms:created></cp:coreProperties>";

// An ODF meta part with a generator, the old title and two keyword elements, which the reader
// joins as 'k1;k2'.
const QByteArray kMetaXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "office:version=\"1.2\"><office:meta><meta:generator>Test</meta:generator><dc:title>Old</dc:title>"
    "<meta:keyword>k1</meta:keyword><meta:keyword>k2</meta:keyword></office:meta></office:document-meta>";

// name becomes the gtest suffix, file the package name in the fixture's folder, members the
// entries in order, and propertiesMember the only entry a write may change.
struct PackageCase
{
    const char* name;
    const char* file;
    QList<Member> members;
    const char* propertiesMember;
};

// The fixture supplies path() and context; the parameter picks the package.
class WritePackage : public OrganiseTest::Library, public testing::WithParamInterface<PackageCase>
{};

// Title, author, subject, keywords and comments go into the package's own properties part; every
// other member keeps its bytes, and both the store's reader and Python's zipfile read the result.
TEST_P(WritePackage, WritesPropertiesAndKeepsOtherMembers)
{
    const PackageCase& c = GetParam();
    const QString file = path(QString::fromLatin1(c.file));
    ASSERT_TRUE(makePackage(file, c.members));
    // The listing from before the write is what each member is compared with afterwards.
    QStringList before = pythonMembers(file);

    CTFiles record(&context);
    record.Path = file;
    // Only flagged properties are written; every unflagged property is left out of the write.
    record.fill.title = record.fill.author = record.fill.subject = record.fill.tags = record.fill.comments =
        true;
    // Non-Latin text and the XML specials &, < and > check UTF-8 encoding and escaping, which the
    // raw-XML check below confirms.
    record.Title = QStringLiteral("新标题 & <more>");
    record.Author = QStringLiteral("Zoë");
    record.Subject = QStringLiteral("主题");
    record.Tags = QStringLiteral("预算; 2026");
    record.Comments = QStringLiteral("line one");
    EXPECT_EQ(WriteDocumentProperties(record, OrganiseTest::properties()), SummaryWrite::Written);

    SummaryProperties read;
    ASSERT_TRUE(ReadSummaryProperties(file, read));
    EXPECT_EQ(read.title, record.Title);
    EXPECT_EQ(read.author, record.Author);
    EXPECT_EQ(read.subject, record.Subject);
    EXPECT_EQ(read.comments, record.Comments);
    // Only the number of ';'-separated parts is checked, not the exact stored text.
    EXPECT_EQ(read.keywords.split(QLatin1Char(';')).size(), 2);

    const QStringList after = pythonMembers(file);
    // Equal counts show that no entry was added or dropped; the index loop then also relies on the
    // order being kept.
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        // The trailing space makes the whole member name match, so a member whose name merely
        // begins with it is not mistaken for the properties part.
        if (after[i].startsWith(QString::fromLatin1(c.propertiesMember) + QLatin1Char(' ')))
            EXPECT_NE(after[i], before[i]);
        else
            EXPECT_EQ(after[i], before[i]); // same name, compression and bytes
    }
    // The raw part must hold the title escaped, e.g. '& <more>' stored as '&amp; &lt;more&gt;'.
    EXPECT_TRUE(pythonRead(file, c.propertiesMember).contains(QStringLiteral("新标题 &amp; &lt;more&gt;")));

    // Nothing new: the file is not written again.
    const QByteArray bytes = OrganiseTest::readFile(file);
    // The same record again finds nothing to change and reports Unchanged, and the byte comparison
    // proves the file was not rewritten.
    EXPECT_EQ(WriteDocumentProperties(record, OrganiseTest::properties()), SummaryWrite::Unchanged);
    EXPECT_EQ(OrganiseTest::readFile(file), bytes);
}

// A checked property left empty clears it in the file too; a category is written into every
// package, ODF keeping it as a user-defined property. Read back from the part's own XML.
TEST_P(WritePackage, AnEmptyFlaggedValueClearsThePropertyAndTheCategoryIsWritten)
{
    const PackageCase& c = GetParam();
    const QString file = path(QString::fromLatin1(c.file));
    ASSERT_TRUE(makePackage(file, c.members));
    // The old title is present beforehand, so its absence later proves that it was removed.
    ASSERT_TRUE(pythonRead(file, c.propertiesMember).contains(QStringLiteral(">Old<")));

    CTFiles record(&context);
    record.Path = file;
    // Only category is flagged, so the part's other properties stay as they were.
    record.fill.category = true;
    record.Category = QStringLiteral("合同");
    EXPECT_EQ(WriteDocumentProperties(record, OrganiseTest::properties()), SummaryWrite::Written);
    const QString withCategory = pythonRead(file, c.propertiesMember);
    EXPECT_TRUE(withCategory.contains(QStringLiteral(">合同<"))) << withCategory.toStdString();
    if (QLatin1String(c.propertiesMember) == QLatin1String("meta.xml")) {
        EXPECT_TRUE(withCategory.contains(QStringLiteral("meta:user-defined meta:name=\"Category\"")));
    }
    SummaryProperties read;
    ASSERT_TRUE(ReadSummaryProperties(file, read));
    EXPECT_EQ(read.category, QStringLiteral("合同"));

    // A fresh DocumentFields before setting three flags means only title, author and category are
    // flagged for this write.
    record.fill = DocumentFields();
    record.fill.title = record.fill.author = record.fill.category = true;
    record.Title.clear();
    record.Author.clear();
    record.Category.clear();
    // Flagged but empty values count as a change and remove the elements instead of writing empty
    // ones.
    EXPECT_EQ(WriteDocumentProperties(record, OrganiseTest::properties()), SummaryWrite::Written);
    const QString xml = pythonRead(file, c.propertiesMember);
    ASSERT_FALSE(xml.isEmpty());
    // Both the element names and the old values must be gone, e.g. '>Old<' from the fixture title
    // and '>合同<' from the first write.
    for (const char* gone :
         {"title", "creator", "initial-creator", "category", "user-defined", ">Old<", ">Ann<", ">合同<"})
        EXPECT_FALSE(xml.contains(QString::fromUtf8(gone))) << gone << "\n" << xml.toStdString();
    ASSERT_TRUE(ReadSummaryProperties(file, read));
    EXPECT_TRUE(read.title.isEmpty());
    EXPECT_TRUE(read.author.isEmpty());
    EXPECT_TRUE(read.category.isEmpty());
    // What was not flagged stays.
    if (QLatin1String(c.propertiesMember) == QLatin1String("meta.xml"))
        EXPECT_EQ(read.keywords, QStringLiteral("k1;k2"));
    else
        EXPECT_TRUE(xml.contains(QStringLiteral("dcterms:created")));
}

// The lambda names each instance after PackageCase::name. The docx case mixes a large deflated
// part with a stored image, so the member comparison covers both methods, and the odt case starts
// with a stored mimetype entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, WritePackage,
    testing::Values(
        PackageCase{
            "Docx",
            "a.docx",
            {{"[Content_Types].xml", "<Types/>", false},
             {"docProps/core.xml", kCoreXml, false},
             {"word/document.xml", QByteArray("<w:document>body</w:document>").repeated(50), false},
             {"word/media/image1.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, '\x07'), true}},
            "docProps/core.xml"},
        PackageCase{"Xlsx",
                    "b.xlsx",
                    {{"[Content_Types].xml", "<Types/>", false},
                     {"xl/workbook.xml", "<workbook/>", false},
                     {"docProps/core.xml", kCoreXml, false}},
                    "docProps/core.xml"},
        PackageCase{"Odt",
                    "c.odt",
                    {{"mimetype", "application/vnd.oasis.opendocument.text", true},
                     {"content.xml", QByteArray("<office:document-content/>").repeated(20), false},
                     {"meta.xml", kMetaXml, false},
                     {"META-INF/manifest.xml", "<manifest/>", false}},
                    "meta.xml"}),
    [](const testing::TestParamInfo<PackageCase>& info) { return std::string(info.param.name); });

class PackageFiles : public OrganiseTest::Library
{};

// Each kind of file has its own expected result, and all three existing files must keep their
// bytes.
TEST_F(PackageFiles, OtherFilesAreRefusedOrLeftAlone)
{
    const QString ole = path(QStringLiteral("old.doc"));
    // Eight fixed header bytes padded with zeros to 512 bytes in all.
    QByteArray oleBytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    oleBytes += QByteArray(504, '\0');
    ASSERT_TRUE(OrganiseTest::writeFile(ole, oleBytes));
    const QString text = path(QStringLiteral("n.txt"));
    ASSERT_TRUE(OrganiseTest::writeFile(text, "keep me"));
    const QString broken = path(QStringLiteral("broken.docx"));
    // Starts like a zip but holds no readable archive.
    ASSERT_TRUE(OrganiseTest::writeFile(broken, "PK\x03\x04 not really a zip"));
    SummaryProperties values;
    values.title = QStringLiteral("T");
    // SummaryFields flags which values WriteSummaryPropertiesToFile writes; only title is set.
    SummaryFields fields;
    fields.title = true;
    EXPECT_EQ(WriteSummaryPropertiesToFile(ole, values, fields), SummaryWrite::Refused);
    EXPECT_EQ(WriteSummaryPropertiesToFile(text, values, fields), SummaryWrite::Unsupported);
    EXPECT_EQ(WriteSummaryPropertiesToFile(path(QStringLiteral("missing.docx")), values, fields),
              SummaryWrite::Failed);
    // For the broken file any result but Written is accepted, so the exact failure code is left
    // open.
    EXPECT_NE(WriteSummaryPropertiesToFile(broken, values, fields), SummaryWrite::Written);
    EXPECT_EQ(OrganiseTest::readFile(ole), oleBytes);
    EXPECT_EQ(OrganiseTest::readFile(text), QByteArray("keep me"));
    EXPECT_EQ(OrganiseTest::readFile(broken), QByteArray("PK\x03\x04 not really a zip"));
}

} // namespace
