// The properties dialog over a real file: read, edit offscreen, write, read back with qpdf.
#include "PdfFixtures.h"
#include "Platform/pdf/PdfCoreComponent.h"
#include "ScriptedUserInteraction.h"
#include "pdf/binding/PdfInfoRecord.h"
#include "pdf/binding/PdfProperties.h"
#include "pdf/dialogs/PDFPropertiesDlg.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

TEST(CPDFPropertiesDlgComponent, EditsAndWritesARealFileKeepingItsVersion)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is written by qpdf, so reading and writing go through the component registered here
    // against real PDF bytes.
    RegisterCorePdfComponent();
    ScriptedUserInteraction user;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    PdfFixture fixture;
    fixture.version = QStringLiteral("1.7");
    // UTF-16 Info strings, so the Chinese title and author survive the first read.
    fixture.encoding = PdfFixture::Encoding::Utf16;
    fixture.info = {{"/Title", QStringLiteral("年度报告")}, {"/Author", QStringLiteral("张三")}};
    ASSERT_TRUE(WritePdfFixture(file, fixture));

    PdfInfoRecord record;
    record.Path = file;
    ASSERT_TRUE(ReadPdfProperties(file, record));
    ASSERT_EQ(record.Title, QStringLiteral("年度报告"));

    // The scripted user changes only the title, presses OK and hands back the dialog's result.
    user.onRun = [](QDialog& run) {
        auto& dialog = static_cast<CPDFPropertiesDlg&>(run);
        dialog.findChild<QLineEdit*>(QStringLiteral("title"))->setText(QStringLiteral("年度报告（修订）"));
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return dialog.result();
    };
    CPDFPropertiesDlg dialog(&record);
    ASSERT_EQ(dialog.DoModal(user), QDialog::Accepted);
    ASSERT_TRUE(WritePdfProperties(file, record));

    // The write must keep version 1.7 and the untouched author, and the edited title must read
    // back through qpdf.
    EXPECT_EQ(PdfFileVersion(file), QStringLiteral("1.7"));
    EXPECT_EQ(PdfFileInfo(file, "/Title"), QStringLiteral("年度报告（修订）"));
    EXPECT_EQ(PdfFileInfo(file, "/Author"), QStringLiteral("张三"));
}

} // namespace
