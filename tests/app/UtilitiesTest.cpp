/*
 * Checks small helpers the program relies on: the size text built from a high and a low 32-bit
 * half, the test for a PDF extension, and the settings layer that maps registry-style keys onto a
 * profile file. The registry tests point XDG_CONFIG_HOME at a temporary folder first, so every
 * read and write lands in a fresh profile. The last test uses the profile file's modification time
 * to tell whether a write rewrote the file.
 */
#include "QtPrinters.h"
#include "app/ShellUtilities.h"
#include "browser/filelist/FileSizeText.h"
#include "options/Registry.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FormatFileSizeTest, UnitsAndRounding)
{
    const struct
    {
        quint32 high, low;
        const char* text;
    } cases[] = {
        {0, 0, "0 B"},
        {0, 1023, "1023 B"},
        {0, 1024, "1 KB"},
        {0, 1536, "2 KB"},
        {0, 1048575, "1024 KB"},
        {0, 1048576, "1 MB"},
        {0, 3221225472u, "3072 MB"},
        {0, 4294967295u, "4096 MB"},
        {1, 0, "4 GB"},
        {2, 0x80000000u, "10 GB"},
    };
    // high and low form one 64-bit size, high times 2^32 plus low: {2, 0x80000000} is 2^33 + 2^31
    // bytes, 10 GB. The cases keep MB up to 4294967295 bytes (4096 MB) and switch to GB only at
    // 2^32, and 1536 bytes rounds up to 2 KB.
    for (const auto& c : cases) {
        QString out;
        // The text is both returned and written to out, and the two must match.
        EXPECT_EQ(FormatFileSize(c.high, c.low, out), QString::fromLatin1(c.text)) << c.high << " " << c.low;
        EXPECT_EQ(out, QString::fromLatin1(c.text));
    }
}

TEST(IsPdfPathTest, ExtensionInAnyCase)
{
    const struct
    {
        const char* path;
        int result;
    } cases[] = {
        {"/docs/report.pdf", 1}, {"/docs/report.PDF", 1}, {"scan.PdF", 1},      {"/docs/report.pdf.txt", 0},
        {"/docs/pdf", 0},        {"/docs.pdf/readme", 0}, {"/docs/report.", 0}, {"", 0},
        {"/x/.pdf", 0},          {"/x/.PDF", 0},          {"/x/..pdf", 1},
    };
    // A name ending in a dot and pdf, in any case, counts only with something before that dot: a
    // bare .pdf name does not, while ..pdf does.
    for (const auto& c : cases)
        EXPECT_EQ(IsPdfPath(QString::fromUtf8(c.path)), c.result) << c.path;
}

TEST(RegistryTest, KeysMapToTheProfileAndForeignKeysKeepTheirName)
{
    // Keys under the program's own path map to the group below that path, and the root of the path
    // maps to no group; any other key keeps its full name under HKEY_CURRENT_USER, with slashes in
    // place of backslashes.
    EXPECT_EQ(CRegistry::groupOfKey(QStringLiteral("Software\\Pellam Software\\沛澜智慧文档管理\\Options")),
              QStringLiteral("Options"));
    EXPECT_EQ(CRegistry::groupOfKey(QStringLiteral("Software\\Pellam Software\\沛澜智慧文档管理")),
              QString());
    EXPECT_EQ(CRegistry::groupOfKey(QStringLiteral("SOFTWARE\\Softland\\novaPDF\\Printers")),
              QStringLiteral("HKEY_CURRENT_USER/SOFTWARE/Softland/novaPDF/Printers"));
}

TEST(RegistryTest, WrittenValuesAreReadBack)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    {
        CRegistry registry;
        // Open finds no key in a fresh profile, so CreateKey is needed first.
        EXPECT_FALSE(registry.Open(QStringLiteral("Software\\Pellam Software\\沛澜智慧文档管理\\Options")));
        ASSERT_TRUE(
            registry.CreateKey(QStringLiteral("Software\\Pellam Software\\沛澜智慧文档管理\\Options")));
        EXPECT_TRUE(registry.Write(QStringLiteral("Maximumfiles"), quint32(1200)));
        EXPECT_TRUE(registry.Write(QStringLiteral("Path"), QStringLiteral("/home/用户/文档")));
    }
    // Values written through the object can be read through the static profile calls once the
    // object's scope has ended.
    EXPECT_EQ(CRegistry::GetProfileInt(QStringLiteral("Options"), QStringLiteral("Maximumfiles"), 0), 1200);
    CRegistry again;
    ASSERT_TRUE(again.Open(QStringLiteral("Software\\Pellam Software\\沛澜智慧文档管理\\Options")));
    QString path;
    EXPECT_TRUE(again.Read(QStringLiteral("Path"), path));
    EXPECT_EQ(path, QStringLiteral("/home/用户/文档"));
    CRegistry readOnly(false, true);
    // An object built with these arguments refuses to create a key.
    EXPECT_FALSE(readOnly.CreateKey(QStringLiteral("Software\\Other")));
}

TEST(RegistryTest, OnlyAWriteThatChangesTheStoredTextRewritesTheProfile)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const QString section = QStringLiteral("Options");
    CRegistry::WriteProfileValue(section, QStringLiteral("UFTitle"), 1);
    CRegistry::WriteProfileValue(section, QStringLiteral("Path"), QStringLiteral("/home/用户"));
    CRegistry::WriteProfileValue(section, QStringLiteral("Ids"), QStringList{"1480", "1500"});
    const QString file = CRegistry::profile()->fileName();
    ASSERT_TRUE(QFile::exists(file));

    const struct
    {
        const char* entry;
        QVariant value;
        bool rewritten;
    } cases[] = {
        {"UFTitle", 1, false},
        {"UFTitle", qlonglong(1), false},
        {"UFTitle", QStringLiteral("1"), false},
        {"Path", QStringLiteral("/home/用户"), false},
        {"Ids", QStringList{"1480", "1500"}, false},
        {"UFTitle", 0, true},
        {"UFTitle", QStringLiteral("01"), true},
        {"UFTitle", 1, true},
        {"Path", QStringLiteral("/home/用户/文档"), true},
        {"Ids", QStringList{"1500"}, true},
        {"Missing", 0, true},
    };
    // Before each write the file's time is set back to a fixed past moment, so any change to it
    // means this write rewrote the file.
    const QDateTime old(QDate(2001, 1, 1), QTime(0, 0));
    // Cases run in order against the text the previous case left stored: 1, qlonglong 1 and "1"
    // all store as 1 and leave the file alone, "01" rewrites it, and the following 1 rewrites
    // again because the stored text is now "01"; the new entry also rewrites.
    for (const auto& c : cases) {
        {
            QFile profile(file);
            ASSERT_TRUE(profile.open(QIODevice::ReadWrite));
            ASSERT_TRUE(profile.setFileTime(old, QFileDevice::FileModificationTime));
        }
        const QString entry = QLatin1String(c.entry);
        CRegistry::WriteProfileValue(section, entry, c.value);
        EXPECT_EQ(QFileInfo(file).lastModified() != old, c.rewritten)
            << c.entry << " " << c.value.toString().toStdString();
        auto settings = CRegistry::profile();
        settings->beginGroup(section);
        // String lists are compared as lists, every other value by its text.
        if (c.value.typeId() == QMetaType::QStringList)
            EXPECT_EQ(settings->value(entry).toStringList(), c.value.toStringList()) << c.entry;
        else
            EXPECT_EQ(settings->value(entry).toString(), c.value.toString()) << c.entry;
    }
}

} // namespace
