/*
 * Checks the filters that incoming files pass through. PassesIgnoreOptions is run under a host
 * whose option values the test sets, and the extension checks are run for PDFs and library files.
 * Each IgnoreCase states whether its path passes with the options at their fallbacks, and again
 * after all four Ignore options are set to 0.
 */
#include "store/files/IntakeFilters.h"
#include "store/host/StoreHost.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

class OptionsHost : public DefaultStoreHost
{
public:
    QVariant option(const QString& key, const QVariant& fallback) override
    {
        // Keys the test has not set answer with the caller's fallback, so an empty map means every
        // option keeps its default.
        return options.value(key, fallback);
    }
    QHash<QString, QVariant> options;
};

struct IgnoreCase
{
    const char* path;
    bool passesWithDefaults;
    bool passesWithAllOff;
};

class IgnoreOptionsTest : public ::testing::TestWithParam<IgnoreCase>
{
protected:
    OptionsHost host;
};

TEST_P(IgnoreOptionsTest, FollowsTheOptions)
{
    const IgnoreCase& c = GetParam();
    const QString path = QString::fromUtf8(c.path);
    EXPECT_EQ(PassesIgnoreOptions(path, host), c.passesWithDefaults) << c.path;
    // Setting each option to 0 turns its rule off. The cases show that only relative and empty
    // paths still fail after that.
    for (const char* key : {"IgnoreTmpFiles", "IgnoreLnkFiles", "IgnoreNoExtFiles", "IgnoreWinFiles"})
        host.options.insert(QString::fromLatin1(key), 0);
    EXPECT_EQ(PassesIgnoreOptions(path, host), c.passesWithAllOff) << c.path;
}

// With the defaults, temporary, link, desktop-entry and extensionless files fail. So do files
// under system folders and editors' lock, backup and swap files. Names that only look like these
// pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, IgnoreOptionsTest,
    ::testing::Values(
        IgnoreCase{"/home/me/report.doc", true, true}, IgnoreCase{"/home/me/~report.doc", false, true},
        IgnoreCase{"/home/me/a.TMP", false, true}, IgnoreCase{"/home/me/link.lnk", false, true},
        IgnoreCase{"/home/me/app.desktop", false, true}, IgnoreCase{"/home/me/Makefile", false, true},
        IgnoreCase{"/home/me/.hidden", true, true}, IgnoreCase{"/usr/share/doc/a.txt", false, true},
        IgnoreCase{"/opt/tool/readme.pdf", false, true},
        // The desktop editors' lock, backup and half-saved files.
        IgnoreCase{"/home/me/.~lock.report.docx#", false, true},
        IgnoreCase{"/home/me/report.docx~", false, true}, IgnoreCase{"/home/me/.report.txt.swp", false, true},
        IgnoreCase{"/home/me/.report.txt.swx", false, true},
        IgnoreCase{"/home/me/.goutputstream-2KX9Q1", false, true},
        IgnoreCase{"/home/me/.#notes.org", false, true}, IgnoreCase{"/home/me/report.swp", true, true},
        IgnoreCase{"/home/me/lock#.txt", true, true},
        // Only whole folders count: these are user folders.
        IgnoreCase{"/usrdata/a.txt", true, true}, IgnoreCase{"/home/me/usr/a.txt", true, true},
        IgnoreCase{"relative.txt", false, false}, IgnoreCase{"", false, false}));

TEST(IntakeFiltersTest, PdfExtensionInAnyCaseAndLibraryFilesExactly)
{
    EXPECT_TRUE(HasPdfExtension(QStringLiteral("/a/b.pdf")));
    EXPECT_TRUE(HasPdfExtension(QStringLiteral("/a/b.PDF")));
    EXPECT_TRUE(HasPdfExtension(QStringLiteral("/a/b.Pdf")));
    EXPECT_FALSE(HasPdfExtension(QStringLiteral("/a/b.pdfx")));
    EXPECT_FALSE(HasPdfExtension(QStringLiteral("/a/.pdf/b")));
    EXPECT_TRUE(HasLibraryFileExtension(QStringLiteral("/a/lib.twk")));
    // Library files are matched case-sensitively, unlike PDFs.
    EXPECT_FALSE(HasLibraryFileExtension(QStringLiteral("/a/lib.TWK")));
    EXPECT_EQ(GetProgressRangeMax(), 100);
}

} // namespace
