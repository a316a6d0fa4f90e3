/*
 * Tests of the import and export dialogs' checks and results with no window shown. Each test
 * builds a dialog on a temporary library whose host records the messages the dialog would show.
 * Inputs are set through the dialogs' widget accessors and accept() is called directly. The test
 * then reads the result, the dialog's public result fields and the recorded messages. Nested
 * dialogs, file choosers and the password confirmation are answered by the host's scripted
 * interaction or by callable members the test assigns.
 */
#include "OrganiseTestSupport.h"

#include "transfer/ExportDialogs.h"
#include "transfer/ImportDialogs.h"

#include "store/tables/TCollections.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace OrganiseTest;

namespace {

class ImportExportDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(root.isValid());
        library = std::make_unique<TempLibrary>(host, root.path() + "/lib");
        // Each test gets one top-level collection, whose id is kept for the picker checks.
        ASSERT_TRUE(CTCollections(&library->database).Add("项目", CTCollections::kTopLevel));
        CTCollections collection(&library->database);
        ASSERT_TRUE(collection.SelectByName("项目") && collection.rowLoaded());
        collectionId = collection.id;
    }

    QTemporaryDir root;
    RecordingHost host{root.path() + "/data"};
    std::unique_ptr<TempLibrary> library;
    int collectionId = 0;
};

} // namespace

TEST_F(ImportExportDialogsTest, FolderImportRefusesMissingFoldersAndTakesTheChoices)
{
    CImportFolderDlg dialog(&library->context);
    // With no source typed, OK starts disabled; any text enables it, so the path is judged only in
    // accept().
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.typesText()->text(), QStringLiteral("所有"));
    EXPECT_FALSE(dialog.chooseTypesButton()->isEnabled());

    // Missing, and a folder typed with a trailing "/".
    for (const QString& path : {root.path() + "/missing", root.path() + "/lib/"}) {
        // Messages are cleared on each round, so each path must produce exactly one message.
        host.messages.clear();
        dialog.sourceEdit()->setText(path);
        EXPECT_TRUE(dialog.okButton()->isEnabled());
        dialog.accept();
        // A refused accept() leaves the dialog open, so result() is not Accepted.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(host.messages, QStringList({QStringLiteral("无效的源文件路径")}));
    }

    dialog.sourceEdit()->setText(root.path() + "/lib");
    dialog.chosenTypes()->click();
    // Switching to chosen types with none chosen shows the "none" text.
    EXPECT_EQ(dialog.typesText()->text(), QStringLiteral("无"));
    dialog.Options.acceptedTypes.Add(3, "pdf");
    // A type is added and then "all" is clicked, so the accept below must leave the accepted types
    // empty again.
    dialog.allTypes()->click();
    dialog.subfoldersBox()->setChecked(true);
    // The collection is chosen by its picker data, id + 1; after accept the options hold a value
    // and an offset whose difference gives back the id.
    dialog.collection()->setCurrentIndex(dialog.collection()->findData(collectionId + 1));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.SourcePath, root.path() + "/lib");
    EXPECT_TRUE(dialog.IncludeSubfolders);
    EXPECT_TRUE(dialog.Options.acceptedTypes.IsEmpty()); // back to every type
    EXPECT_EQ(dialog.Options.collectionValue - dialog.Options.collectionOffset, collectionId);
}

// A relative folder would be found against the program's working folder and stored as relative
// row paths that nothing else can find: it is refused, even where it exists.
TEST_F(ImportExportDialogsTest, FolderImportRefusesRelativeFolders)
{
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("docs")));
    // Restores the process's working folder on scope exit, even when an assertion below returns
    // early.
    struct WorkingFolder
    {
        QString before = QDir::currentPath();
        ~WorkingFolder() { QDir::setCurrent(before); }
    } workingFolder;
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    CImportFolderDlg dialog(&library->context);
    // "docs" was created above and "lib" is the library's folder, so every refusal here is for
    // being relative, not for being missing.
    for (const QString& path : {QStringLiteral("docs"), QStringLiteral("./docs"), QStringLiteral("lib")}) {
        host.messages.clear();
        dialog.sourceEdit()->setText(path);
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << path.toStdString();
        // ASSERT, so that first() below never runs on an empty list.
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_TRUE(host.messages.first().contains(path) &&
                    host.messages.first().contains(QStringLiteral("完整")))
            << host.messages.first().toStdString();
    }
}

TEST_F(ImportExportDialogsTest, ZipImportTakesThePasswordOnlyWhenChecked)
{
    const QString archive = root.path() + "/in.zip";
    ASSERT_TRUE(WriteFile(archive, "zip"));
    CImportZipDlg dialog(&library->context);
    // The password field stays disabled until the password box is checked.
    EXPECT_FALSE(dialog.passwordEdit()->isEnabled());
    dialog.sourceEdit()->setText(archive);
    dialog.passwordEdit()->setText("ignored");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Text typed into the disabled password field is not taken.
    EXPECT_TRUE(dialog.Password.isEmpty());
    EXPECT_EQ(dialog.Options.collectionValue, 0); // "-": no collection

    CImportZipDlg second(&library->context);
    second.sourceEdit()->setText(archive);
    second.passwordBox()->setChecked(true);
    EXPECT_TRUE(second.passwordEdit()->isEnabled());
    second.passwordEdit()->setText("pw");
    second.accept();
    EXPECT_EQ(second.Password, QStringLiteral("pw"));
}

TEST_F(ImportExportDialogsTest, LibraryImportChecksTheDestinationBeforeTheArchive)
{
    CImportLibraryFromZip dialog(host);
    // The folder chooser is replaced by a lambda that returns a path with a trailing "/", which
    // browseFolder then shows without it.
    dialog.chooseFolder = [&](QWidget*, const QString&) { return root.path() + "/Lib/"; };
    // This first accept has no destination at all, so the destination message comes before any
    // check of the archive.
    dialog.accept();
    EXPECT_EQ(host.messages, QStringList({QStringLiteral("Invalid dest directory")}));
    dialog.browseFolder();
    EXPECT_EQ(dialog.destinationEdit()->text(), root.path() + "/Lib");
    dialog.archiveEdit()->setText(root.path() + "/missing.zip");
    dialog.accept();
    // Once the destination is set, the missing archive is what gets reported.
    EXPECT_EQ(host.messages.last(), QStringLiteral("Invalid archive file path"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(ImportExportDialogsTest, ZipExportAsksForThePasswordTwice)
{
    struct Case
    {
        const char* typed;
        const char* again; // null: the confirmation is cancelled
        bool accepted;
        const char* message;
    };
    // An empty password and a mismatch are refused with a message, a cancelled confirmation is
    // refused silently, and only a matching second entry is accepted.
    const Case cases[] = {
        {"", "", false, "密码不能为空"},
        {"secret", "other", false, "重新输入的密码不匹配"},
        {"secret", nullptr, false, nullptr},
        {"secret", "secret", true, nullptr},
    };
    for (const Case& c : cases) {
        host.messages.clear();
        CExportZipDlg dialog(ExportItem::CollectionItem(collectionId), &library->context);
        // CollectionItem(collectionId) is preselected as picker data collectionId + 1.
        EXPECT_EQ(dialog.picker()->currentData().toInt(), collectionId + 1);
        EXPECT_FALSE(dialog.okButton()->isEnabled());
        dialog.outputEdit()->setText(root.path() + "/out.zip");
        EXPECT_TRUE(dialog.okButton()->isEnabled());
        dialog.passwordBox()->click();
        dialog.passwordEdit()->setText(c.typed);
        // Stands in for the second password prompt; a null again means the prompt was cancelled
        // and is reported as false.
        dialog.confirmPassword = [&](QWidget*, QString& again) {
            again = QString::fromUtf8(c.again);
            return c.again != nullptr;
        };
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.typed;
        // Each case expects at most one message, and none where its message is null.
        EXPECT_EQ(host.messages, c.message ? QStringList({QString::fromUtf8(c.message)}) : QStringList())
            << c.typed;
        if (c.accepted) {
            EXPECT_EQ(dialog.Password, QStringLiteral("secret"));
        }
    }
}

TEST_F(ImportExportDialogsTest, TheWholeLibraryExportNeedsNoPickerChoice)
{
    // Item 0 names nothing to export, yet library mode disables the picker, and OK is enabled once
    // an output path is set.
    CExportZipDlg dialog(0, &library->context);
    dialog.setWholeLibrary(true);
    EXPECT_FALSE(dialog.picker()->isEnabled());
    dialog.outputEdit()->setText(root.path() + "/lib.zip");
    EXPECT_TRUE(dialog.okButton()->isEnabled());

    CExportFolderDlg folder(ExportItem::kSelectedFiles, &library->context);
    // The selected-files item is preselected and comes back unchanged in SelectedItem.
    EXPECT_EQ(folder.picker()->currentData().toInt(), ExportItem::kSelectedFiles);
    folder.outputEdit()->setText(root.path() + "/out");
    folder.accept();
    EXPECT_EQ(folder.SelectedItem, ExportItem::kSelectedFiles);
    EXPECT_EQ(folder.OutputPath, root.path() + "/out");
}

// The dialog a transfer dialog opens and its source chooser ask through the library's host, so
// that no window opens outside the program's one user interaction.
TEST_F(ImportExportDialogsTest, NestedDialogsAndChoosersAskThroughTheLibrarysHost)
{
    CImportFolderDlg dialog(&library->context);
    dialog.chosenTypes()->click();
    QStringList nested;
    // Each dialog run through the host is recorded by class name and rejected, so none opens.
    host.user.onRun = [&](QDialog& run) {
        nested << QString::fromLatin1(run.metaObject()->className());
        return int(QDialog::Rejected);
    };
    dialog.chooseTypesButton()->click();
    EXPECT_EQ(nested, QStringList{"CIncludeFileTypesDlg"});

    // The host's scripted chooser answers with this folder and records which chooser kind and
    // caption it was asked with.
    host.user.chosen = {root.path() + "/lib"};
    EXPECT_EQ(dialog.chooseSource(&dialog, QString()), root.path() + "/lib");
    ASSERT_EQ(host.user.choices.size(), 1);
    EXPECT_EQ(host.user.choices[0].chooser, ScriptedUserInteraction::Chooser::Folder);
    EXPECT_EQ(host.user.choices[0].caption, QStringLiteral("从文件夹导入文件"));
}
