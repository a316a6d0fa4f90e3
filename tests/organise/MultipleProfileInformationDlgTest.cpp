/*
 * Tests the several-file properties dialog, the rename dialog and the library settings dialog on a
 * library fixture. Each dialog gets the fixture's context and seams. Its messages, questions,
 * changedFiles, chosenFile and answer record or script what the user would see and choose. In the
 * properties dialog a field shows a value only when all files agree, and is written only when its
 * check box is ticked.
 */
#include "organise/MultipleProfileInformationDlg.h"
#include "organise/LibrarySettingDlg.h"
#include "organise/RenameFileDlg.h"
#include "store/schema/LibrarySchema.h"

#include "DialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Dlg = CMultipleProfileInformationDlg;

class MultipleFiles : public OrganiseTest::Library
{};

TEST_F(MultipleFiles, FieldsShowWhatAllFilesAgreeOn)
{
    const int a = addTag(QStringLiteral("a"));
    const int b = addTag(QStringLiteral("b"));
    QList<int> ids;
    for (const char* title : {"t1", "t2", "t3"})
        ids << addFile(path(QString::fromLatin1(title)), QString::fromLatin1(title), QStringLiteral("Same"));
    for (int id : {ids[0], ids[1], ids[2]}) {
        AddTagToFile(m_database, id, b);
        AddTagToFile(m_database, id, a);
    }
    Dlg dialog(ids, context, seams);
    // The shared author is shown, while the differing titles leave the title edit empty.
    EXPECT_EQ(dialog.edit(Dlg::Author)->text(), QStringLiteral("Same"));
    EXPECT_TRUE(dialog.edit(Dlg::Title)->text().isEmpty());
    EXPECT_EQ(dialog.CommonTags.Count(), 2);
    // A field stays disabled until its check box is ticked.
    EXPECT_FALSE(dialog.edit(Dlg::Author)->isEnabled());
    dialog.check(Dlg::Tags)->setChecked(true);
    EXPECT_TRUE(dialog.edit(Dlg::Tags)->isEnabled());

    // Tag a is still on all three files, but the tag sets no longer match, and CommonTags comes
    // out empty.
    RemoveTagFromFile(m_database, ids[2], b);
    Dlg differing(ids, context, seams);
    EXPECT_TRUE(differing.CommonTags.IsEmpty());
}

struct OkCase
{
    const char* name;
    QList<int> checked;
    QString titles;  // stored titles, joined with ","
    QString authors; // stored authors
    int tagCount;    // tags of each file afterwards
};

class MultipleOk : public MultipleFiles, public testing::WithParamInterface<OkCase>
{};

// Checked fields are written to every file (also when empty), unchecked ones keep their values;
// checked tags become exactly the chosen set.
TEST_P(MultipleOk, WritesCheckedFieldsToEveryFile)
{
    const OkCase& c = GetParam();
    const int tag = addTag(QStringLiteral("old"));
    QList<int> ids = {addFile(path(QStringLiteral("x")), QStringLiteral("X"), QStringLiteral("Ann")),
                      addFile(path(QStringLiteral("y")), QStringLiteral("Y"), QStringLiteral("Bob")), 9999};
    AddTagToFile(m_database, ids[0], tag);
    Dlg dialog(ids, context, seams);
    for (int field : c.checked)
        dialog.check(Dlg::Field(field))->setChecked(true);
    // The title text is set in every case but is stored only when Title is checked.
    dialog.edit(Dlg::Title)->setText(QStringLiteral("New"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(row(ids[0])->Title + QLatin1Char(',') + row(ids[1])->Title, c.titles);
    EXPECT_EQ(row(ids[0])->Author + QLatin1Char(',') + row(ids[1])->Author, c.authors);
    EXPECT_EQ(tagsOf(ids[0]).size() + tagsOf(ids[1]).size(), c.tagCount);
}

// A checked field left empty clears the property in every document, not only in the rows.
TEST_F(MultipleFiles, AnEmptyCheckedFieldClearsThePropertyInTheDocuments)
{
    QList<int> ids;
    for (const char* name : {"a.docx", "b.docx"}) {
        ASSERT_TRUE(OrganiseTest::makeDocx(path(QString::fromLatin1(name)), QStringLiteral("Old title"),
                                           QStringLiteral("Ann")));
        ids << addFile(path(QString::fromLatin1(name)), QStringLiteral("Old title"), QStringLiteral("Ann"));
    }
    Dlg dialog(ids, context, seams);
    dialog.check(Dlg::Title)->setChecked(true);
    dialog.edit(Dlg::Title)->clear();
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    for (int i = 0; i < ids.size(); ++i) {
        EXPECT_TRUE(row(ids[i])->Title.isEmpty());
        const QString core = OrganiseTest::coreXmlOf(row(ids[i])->Path);
        // The title element is gone from the core properties, while the unchecked creator stays as
        // it was.
        EXPECT_FALSE(core.contains(QStringLiteral("title"))) << core.toStdString();
        EXPECT_TRUE(core.contains(QStringLiteral("<dc:creator>Ann</dc:creator>"))) << core.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MultipleOk,
    testing::Values(
        OkCase{"NothingChecked", {}, QStringLiteral("X,Y"), QStringLiteral("Ann,Bob"), 1},
        OkCase{"Title", {Dlg::Title}, QStringLiteral("New,New"), QStringLiteral("Ann,Bob"), 1},
        OkCase{"EmptyAuthor", {Dlg::Author}, QStringLiteral("X,Y"), QStringLiteral(","), 1},
        OkCase{"TagsWithoutChoice", {Dlg::Tags}, QStringLiteral("X,Y"), QStringLiteral("Ann,Bob"), 0}),
    [](const testing::TestParamInfo<OkCase>& info) { return std::string(info.param.name); });

struct RenameCase
{
    const char* name;
    QString text;
    bool accepted;
    QString message;
};

class Rename : public MultipleFiles, public testing::WithParamInterface<RenameCase>
{};

TEST_P(Rename, StoresTheNameOrStaysOpen)
{
    const RenameCase& c = GetParam();
    const int id = addFile(path(QStringLiteral("f.txt")));
    CRenameFileDlg dialog(QStringLiteral("f.txt"), id, context, seams);
    dialog.edit()->setText(c.text);
    dialog.accept();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(messages.value(0), c.message);
    EXPECT_EQ(row(id)->Name, c.accepted ? c.text : QStringLiteral("f.txt"));
    // changedFiles counts the change notices sent out; a refused rename sends none.
    EXPECT_EQ(changedFiles.size(), c.accepted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rename,
    testing::Values(RenameCase{"Apostrophe", QStringLiteral("it's 100%"), true, QString()},
                    RenameCase{"Empty", QString(), false, QStringLiteral("文件名不能为空")}),
    [](const testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

TEST_F(MultipleFiles, AFailedRenameIsReportedAndKeepsTheDialogOpen)
{
    // Id 4242 has no row, so the rename fails.
    CRenameFileDlg dialog(QStringLiteral("gone"), 4242, context, seams);
    dialog.edit()->setText(QStringLiteral("new"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages, QStringList{QStringLiteral("无法重新命名文件")});
    EXPECT_TRUE(changedFiles.isEmpty());
}

class LibrarySettingsTest : public OrganiseTest::Library
{};

TEST_F(LibrarySettingsTest, ChosenFolderGetsItsSeparatorAndTheTypeStays)
{
    LibrarySettings settings;
    settings.Repository = path(QStringLiteral("repo")) + QLatin1Char('/');
    settings.isRepository = 1;
    settings.WorkspaceType = 2;
    CLibrarySettingDlg dialog(seams, host);
    dialog.SetSettings(settings);
    EXPECT_EQ(dialog.workspaceType()->currentIndex(), 2);
    dialog.workspaceType()->setCurrentIndex(1);
    chosenFile = path(QStringLiteral("other"));
    // The chosen folder gains a trailing '/', and picking it leaves the workspace type at 1.
    dialog.chooseRepository();
    EXPECT_EQ(dialog.repositoryEdit()->text(), path(QStringLiteral("other/")));
    EXPECT_EQ(dialog.workspaceType()->currentIndex(), 1);
}

TEST_F(LibrarySettingsTest, EmptyRepositoryFolderIsRefusedEvenWithoutRepositoryMode)
{
    CLibrarySettingDlg dialog(seams, host);
    // Default settings with an empty repository folder are refused even though repository mode is
    // off.
    dialog.SetSettings(LibrarySettings());
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Invalid dest directory")});
}

// A folder the store may not write into yet, or a changed one, is approved by the user first.
TEST_F(LibrarySettingsTest, ChangedOrOutsideFolderNeedsApproval)
{
    // The store's data folder is set under the library folder, so "outside/" lies outside it.
    qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("xdg"))));
    LibrarySettings settings;
    settings.isRepository = 1;
    settings.Repository = path(QStringLiteral("outside/"));
    CLibrarySettingDlg refused(seams, host);
    refused.SetSettings(settings);
    // A "No" answer refuses the folder. The one question asked names the folder.
    answer = IStoreHost::No;
    refused.accept();
    EXPECT_NE(refused.result(), QDialog::Accepted);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.value(0).contains(settings.Repository));

    answer = IStoreHost::Yes;
    CLibrarySettingDlg approved(seams, host);
    approved.SetSettings(settings);
    approved.accept();
    EXPECT_EQ(approved.result(), QDialog::Accepted);
    EXPECT_EQ(questions.size(), 2);

    // Approved once: the same folder is taken without a question.
    CLibrarySettingDlg again(seams, host);
    again.SetSettings(settings);
    again.accept();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    // The folder approved before is accepted with no third question.
    EXPECT_EQ(questions.size(), 2);
}

} // namespace
