/*
 * Checks the properties frame and dialog against PdfInfoRecord values. The frame tests fill a
 * record, show it and edit one field. They then check that CollectProperties reports a change only
 * when the text differs, and that it leaves version, fast web view and path alone. The dialog
 * tests install FakePdfLibrary around each case and let a scripted user edit and press OK or
 * Cancel inside DoModal. They then compare the record and, after WritePdfProperties, the fake's
 * saved Info keys.
 */
#include "pdf/dialogs/PDFPropertiesDlg.h"
#include "FakePdfLibrary.h"
#include "ScriptedUserInteraction.h"
#include "pdf/binding/PdfInfoRecord.h"
#include "pdf/binding/PdfProperties.h"
#include "pdf/dialogs/PDFPropertiesFrame.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A record with every text field set, FastWebView 1 and the given minor version, so tests vary
// only the version.
PdfInfoRecord sampleRecord(int minorVersion)
{
    PdfInfoRecord record;
    record.Path = QStringLiteral("/docs/a.pdf");
    record.Name = QStringLiteral("a.pdf");
    record.Title = QStringLiteral("Report");
    record.Author = QStringLiteral("王五");
    record.Subject = QStringLiteral("Finance");
    record.Keywords = QStringLiteral("q1; q2");
    record.FastWebView = 1;
    record.MinorVersion = minorVersion;
    return record;
}

QLineEdit* edit(QWidget& widget, const char* name)
{
    auto* found = widget.findChild<QLineEdit*>(QLatin1String(name));
    // Names the missing widget in the failure message.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST(CPDFPropertiesFrame, ShowsTheRecord)
{
    PdfInfoRecord record = sampleRecord(5);
    CPDFPropertiesFrame frame(&record);
    frame.ShowProperties();
    EXPECT_EQ(edit(frame, "title")->text(), record.Title);
    EXPECT_EQ(edit(frame, "author")->text(), record.Author);
    EXPECT_EQ(edit(frame, "subject")->text(), record.Subject);
    EXPECT_EQ(edit(frame, "keywords")->text(), record.Keywords);
    auto* version = frame.findChild<QComboBox*>(QStringLiteral("version"));
    ASSERT_NE(version, nullptr);
    // Minor version 5 shows as "PDF Version 1.5", and the combo box cannot be changed here.
    EXPECT_EQ(version->currentText(), QStringLiteral("PDF Version 1.5"));
    EXPECT_FALSE(version->isEnabled());
}

struct EditCase
{
    const char* name;
    const char* field;
    QString text;
    bool changed;
};

TEST(CPDFPropertiesFrame, CollectsOnlyRealChangesAndKeepsTheVersion)
{
    // Each case sets one field's text, and changed says whether CollectProperties should report
    // it. Setting the title to its current text is no change, while a case-only difference or an
    // emptied field is one.
    const EditCase cases[] = {
        {"nothing edited", "title", QStringLiteral("Report"), false},
        {"case of one letter", "title", QStringLiteral("report"), true},
        {"author", "author", QStringLiteral("李四"), true},
        {"subject cleared", "subject", QString(), true},
        {"keywords", "keywords", QStringLiteral("q3"), true},
    };
    // Five minor versions, 0 among them, times five cases gives 25 runs, each on a fresh record
    // and frame.
    for (int minor : {3, 4, 6, 7, 0}) {
        for (const EditCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at 1." + std::to_string(minor));
            PdfInfoRecord record = sampleRecord(minor);
            CPDFPropertiesFrame frame(&record);
            frame.ShowProperties();
            edit(frame, c.field)->setText(c.text);
            // Copied after the edit but before collecting, so it holds the record as the frame
            // last showed it.
            const PdfInfoRecord before = record;
            EXPECT_EQ(frame.CollectProperties(), c.changed);
            if (!c.changed) {
                EXPECT_EQ(record, before);
                continue;
            }
            EXPECT_EQ(edit(frame, c.field)->text(), c.text);
            EXPECT_EQ(record.MinorVersion, minor);
            EXPECT_EQ(record.FastWebView, 1);
            EXPECT_EQ(record.Path, before.Path);
        }
    }
}

class CPDFPropertiesDlgTest : public ::testing::Test
{
protected:
    // Every dialog test starts from an empty World with the fake registered, and the registration
    // is removed afterwards.
    void SetUp() override { FakePdfLibrary::install(); }
    void TearDown() override { FakePdfLibrary::uninstall(); }

    ScriptedUserInteraction user;
};

QPushButton* button(CPDFPropertiesDlg& dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    // Null when the dialog has no button box.
    return box ? box->button(which) : nullptr;
}

TEST_F(CPDFPropertiesDlgTest, OkEditsTheRecordWhichThenIsWritten)
{
    const QString path = QStringLiteral("/docs/a.pdf");
    // Key 0 holds the version text and key 2 the title; ReadPdfProperties must turn "1.7" into
    // MinorVersion 7.
    FakePdfLibrary::world().files[path].info = {{0, QStringLiteral("1.7")}, {2, QStringLiteral("Report")}};
    PdfInfoRecord record;
    ASSERT_TRUE(ReadPdfProperties(path, record));
    ASSERT_EQ(record.MinorVersion, 7);

    user.onRun = [](QDialog& run) {
        auto& dialog = static_cast<CPDFPropertiesDlg&>(run);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("PDF 属性"));
        edit(dialog, "title")->setText(QStringLiteral("年度报告"));
        edit(dialog, "author")->setText(QStringLiteral("张三"));
        QPushButton* ok = button(dialog, QDialogButtonBox::Ok);
        EXPECT_EQ(ok->text(), QStringLiteral("确认"));
        ok->click();
        return dialog.result();
    };
    CPDFPropertiesDlg dialog(&record);
    EXPECT_EQ(dialog.DoModal(user), QDialog::Accepted);
    EXPECT_EQ(record.Title, QStringLiteral("年度报告"));
    EXPECT_EQ(record.Author, QStringLiteral("张三"));
    EXPECT_EQ(record.MinorVersion, 7);

    ASSERT_TRUE(WritePdfProperties(path, record));
    // After the write, the fake's document under path must hold the title at key 2, the author at
    // key 1 and "1.7" still at key 0.
    const auto& saved = FakePdfLibrary::world().files.value(path).info;
    EXPECT_EQ(saved.value(2), QStringLiteral("年度报告"));
    EXPECT_EQ(saved.value(1), QStringLiteral("张三"));
    EXPECT_EQ(saved.value(0), QStringLiteral("1.7"));
}

TEST_F(CPDFPropertiesDlgTest, CancelKeepsTheRecord)
{
    PdfInfoRecord record = sampleRecord(6);
    const PdfInfoRecord before = record;
    user.onRun = [](QDialog& run) {
        auto& dialog = static_cast<CPDFPropertiesDlg&>(run);
        edit(dialog, "title")->setText(QStringLiteral("changed"));
        QPushButton* cancel = button(dialog, QDialogButtonBox::Cancel);
        EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
        cancel->click();
        return dialog.result();
    };
    CPDFPropertiesDlg dialog(&record);
    EXPECT_EQ(dialog.DoModal(user), QDialog::Rejected);
    // Cancel must leave the record as it was, even though a title edit was typed.
    EXPECT_EQ(record, before);
}

TEST_F(CPDFPropertiesDlgTest, OkWithoutChangeKeepsTheRecord)
{
    PdfInfoRecord record = sampleRecord(6);
    record.FastWebView = 1;
    const PdfInfoRecord before = record;
    user.onRun = [](QDialog& run) {
        auto& dialog = static_cast<CPDFPropertiesDlg&>(run);
        button(dialog, QDialogButtonBox::Ok)->click();
        return dialog.result();
    };
    CPDFPropertiesDlg dialog(&record);
    // OK with nothing edited still accepts, but it must not alter the record.
    EXPECT_EQ(dialog.DoModal(user), QDialog::Accepted);
    EXPECT_EQ(record, before);
}

} // namespace
