/*
 * Tests the watched-folder dialogs against a temporary library: the settings dialog, the file-type
 * picker and the folder list. Each test gets a new library under its own temporary root and an
 * empty inbox folder. RecordingHost collects the messages and questions the dialogs raise and
 * gives the answers, so a test can check what the user would have been told. Settings dialogs come
 * from a helper that swaps the folder chooser for one that returns an empty string. Results are
 * read back from the stored CTWatchedFolder rows and, in two tests, from the entries the assistant
 * loads and scans.
 */
#include "OrganiseTestSupport.h"

#include "transfer/watchedfolders/WatchedFolderDialogs.h"

#include "Assistant/ScanEnvironment.h"
#include "Assistant/WatchDatabase.h"
#include "Assistant/WatchedFolderEntry.h"

#include "store/schema/SetInfo.h"
#include "store/tables/TCollections.h"
#include "store/tables/TFExtensions.h"
#include "store/tables/TFiles.h"
#include "store/tables/TWatchedFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using namespace OrganiseTest;

namespace {

class WatchedFolderDialogsTest : public ::testing::Test
{
protected:
    // Runs before each test, so every test starts with a new library in root/lib and an empty
    // folder at root/inbox; the ASSERTs end the test when the temporary root or the inbox cannot
    // be made.
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(root.isValid());
        library = std::make_unique<TempLibrary>(host, root.path() + "/lib");
        watch = root.path() + "/inbox";
        ASSERT_TRUE(QDir().mkpath(watch));
    }
    // Walks every row that SelectAll loaded; a failed select returns 0, the same as an empty
    // table.
    int folderCount()
    {
        int n = 0;
        CTWatchedFolder folders(&library->database);
        if (folders.SelectAll()) {
            while (folders.rowLoaded()) {
                ++n;
                folders.MoveNext();
            }
        }
        return n;
    }
    // A settings dialog on the library that stays off every real chooser.
    std::unique_ptr<CWatchedFolderSettingsDlg> settings(int id)
    {
        auto dialog = std::make_unique<CWatchedFolderSettingsDlg>(id, &library->context);
        // The chooser returns an empty path, so no test waits on a real folder dialog.
        dialog->chooseFolder = [](QWidget*, const QString&) { return QString(); };
        dialog->dataFolder = host.dataFolder();
        return dialog;
    }

    QTemporaryDir root;
    // Declared after root because members start in declaration order, so root's path exists when
    // host is built.
    RecordingHost host{root.path() + "/data"};
    std::unique_ptr<TempLibrary> library;
    QString watch;
};

} // namespace

TEST_F(WatchedFolderDialogsTest, AFolderSetUpInTheDialogIsScannedByTheAssistant)
{
    // A positive id is needed because the same id is added to the dialog's chosen types below.
    const int pdf = CTFExtensions(&library->database).FindOrAdd("pdf");
    ASSERT_GT(pdf, 0);
    // Gives the collection combo an entry at index 1, which the dialog should store as a positive
    // collection id.
    ASSERT_TRUE(CTCollections(&library->database).Add("收件箱", CTCollections::kTopLevel));

    // An id of -1 opens the dialog for a new folder, the same id the list passes to editFolder
    // when adding.
    auto dialog = settings(-1);
    dialog->setPath(watch);
    dialog->chosenTypes()->click();
    dialog->fileTypes().Add(pdf, "pdf");
    dialog->includeSubfolders()->setChecked(true);
    dialog->frequency()->setCurrentIndex(2);
    dialog->useBox(CWatchedFolderSettingsDlg::Title)->setChecked(true);
    dialog->textEdit(CWatchedFolderSettingsDlg::Title)->setText("扫描件");
    dialog->collection()->setCurrentIndex(1);
    // When accept refuses, host.messages holds the reason, which the ASSERT prints.
    dialog->accept();
    ASSERT_EQ(dialog->result(), QDialog::Accepted) << host.messages.join('\n').toStdString();

    QList<CTWatchedFolder_Entry> entries;
    FailureLog failures;
    // Loads the folders the way the assistant does; a fault on any folder goes into failures.
    ASSERT_TRUE(
        LoadWatchedFolderEntries(WatchedLibrary{library->context.libraryPath, 0, 1}, entries, failures));
    ASSERT_EQ(entries.size(), 1);
    const CTWatchedFolder_Entry& entry = entries.first();
    EXPECT_EQ(entry.path, watch);
    // Each stored field follows a dialog choice: chosen types give allFileType false, the checked
    // box gives 1, and combo index 2 is stored as frequency 2.
    EXPECT_FALSE(entry.allFileType);
    EXPECT_EQ(entry.includeSubfolders, 1);
    EXPECT_EQ(entry.frequency, 2);
    EXPECT_TRUE(entry.texts.given.title);
    EXPECT_EQ(entry.texts.title, QStringLiteral("扫描件"));
    EXPECT_GT(entry.collection, 0);

    // The next pass adds the new file of the chosen type, in any letter case, and nothing else.
    ASSERT_TRUE(WriteFile(watch + "/sub/scan.PDF", "%PDF-1.4\n%%EOF\n"));
    ASSERT_TRUE(WriteFile(watch + "/notes.txt", "text"));
    // Written a while ago: a file still being written waits for a later pass.
    for (const QString& path : {watch + "/sub/scan.PDF", watch + "/notes.txt"}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The file is opened ReadWrite so setFileTime can apply; both files are dated an hour
        // back.
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    ScanEnvironment environment;
    environment.pause = false;
    environment.properties = &OrganiseTest::properties();
    // ScanFolder returns the number of files it added: 1 means scan.PDF was taken from a subfolder
    // despite its upper-case type and notes.txt was left out.
    EXPECT_EQ(entry.ScanFolder(environment), 1);
    CTFiles lookup(&library->context);
    EXPECT_GT(lookup.FindIDByPath(watch + "/sub/scan.PDF"), 0);
    EXPECT_LT(lookup.FindIDByPath(watch + "/notes.txt"), 0);
}

TEST_F(WatchedFolderDialogsTest, FoldersOfTheLibraryOrTheProgramCannotBeWatched)
{
    const QString repository = root.path() + "/repo";
    const QString workspace = root.path() + "/work/space";
    QDir().mkpath(repository + "/deep");
    QDir().mkpath(workspace);
    library->context.repositoryFlag = 1;
    // The repository setting ends in a slash and the workspace setting does not; the refusals
    // below must hold for both.
    ASSERT_TRUE(SetLibrarySetting(library->database, kSettingRepository, repository + "/"));
    ASSERT_TRUE(SetLibrarySetting(library->database, kSettingWorkspace, workspace));

    // The repository and a folder below it, a parent of the workspace, the workspace itself, a
    // folder in the host's data folder and the root above all of them: a folder inside, equal to
    // or above a library folder is refused.
    const QString refused[] = {repository, repository + "/deep",       root.path() + "/work",
                               workspace,  host.dataFolder("Imports"), root.path()};
    for (const QString& path : refused) {
        // Cleared each round, so the expected single message belongs to this path.
        host.messages.clear();
        auto dialog = settings(-1);
        dialog->setPath(path);
        dialog->accept();
        EXPECT_NE(dialog->result(), QDialog::Accepted) << path.toStdString();
        EXPECT_EQ(host.messages.size(), 1) << path.toStdString();
    }
    EXPECT_EQ(folderCount(), 0);

    // The same steps with the plain inbox are accepted, so the refusals above came from the paths
    // alone.
    auto dialog = settings(-1);
    dialog->setPath(watch);
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(folderCount(), 1);
}

TEST_F(WatchedFolderDialogsTest, EditingShowsTheStoredChoices)
{
    CTFExtensions types(&library->database);
    const int pdf = types.FindOrAdd("pdf");
    const int doc = types.FindOrAdd("doc");
    CTWatchedFolder folder(&library->database);
    folder.Path = watch;
    folder.AllFileType = false;
    folder.collectionId = 999; // a collection that no longer exists
    const QList<int> ids = {pdf, doc};
    // Links both type ids to the new folder.
    ASSERT_TRUE(folder.Save(&ids, nullptr));

    CTWatchedFolder stored(&library->database);
    // The only row is loaded, so stored.id is the folder just saved.
    ASSERT_TRUE(stored.SelectAll());
    auto dialog = settings(stored.id);
    EXPECT_EQ(dialog->path(), watch);
    EXPECT_TRUE(dialog->chosenTypes()->isChecked());
    EXPECT_TRUE(dialog->chooseTypesButton()->isEnabled());
    // The names in the order the library keeps the links.
    CIDData linked;
    types.LoadWatchedFolderExtensions(linked, stored.id);
    ASSERT_EQ(linked.Count(), 2);
    // The expected text is built from the library's own links, so its order follows storage rather
    // than a fixed string.
    const QString chosen = linked.JoinNames();
    EXPECT_EQ(dialog->typesText()->text(), chosen);
    // A collection id that matches no collection is shown as index 0.
    EXPECT_EQ(dialog->collection()->currentIndex(), 0);
    // Switching to all types shows the all-types label; switching back shows the same names again,
    // so the dialog keeps the chosen list across the switch.
    dialog->allTypes()->click();
    EXPECT_EQ(dialog->typesText()->text(), QStringLiteral("所有"));
    dialog->chosenTypes()->click();
    EXPECT_EQ(dialog->typesText()->text(), chosen);
}

TEST_F(WatchedFolderDialogsTest, TheTypePickerStartsWithTheSelectionAndReturnsTheCheckedRows)
{
    CTFExtensions types(&library->database);
    const int pdf = types.FindOrAdd("pdf");
    const int doc = types.FindOrAdd("doc");
    types.FindOrAdd("txt");
    CIDData selection;
    selection.Add(pdf, "pdf");
    selection.Add(doc, "doc");
    // The picker is expected to check exactly the rows whose ids are in selection, leaving txt
    // unchecked.
    CIncludeFileTypesDlg picker(&selection, &library->context);
    QList<int> checked;
    for (int i = 0; i < picker.list()->topLevelItemCount(); ++i) {
        if (picker.list()->topLevelItem(i)->checkState(0) == Qt::Checked)
            checked << picker.list()->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    }
    // Sorted because the test does not fix the row order.
    std::sort(checked.begin(), checked.end());
    EXPECT_EQ(checked, (QList<int>{qMin(pdf, doc), qMax(pdf, doc)}));
    // Unchecking every row and accepting writes an empty set back into the CIDData passed in.
    picker.checkAll(false);
    picker.accept();
    EXPECT_TRUE(selection.IsEmpty());
}

TEST_F(WatchedFolderDialogsTest, TheListAddsSelectsTheNewRowAndRemovesAfterOneQuestion)
{
    CManageWatchedFoldersDlg list(&library->context);
    int next = 0;
    // Saves a row directly in place of the dialog; next makes the paths inbox1 and inbox2, so the
    // two rows differ.
    list.editFolder = [&](int id) {
        EXPECT_EQ(id, -1);
        CTWatchedFolder folder(&library->database);
        folder.Path = watch + QString::number(++next);
        folder.AllFileType = true;
        return folder.Save(nullptr, nullptr);
    };
    list.addFolder();
    list.addFolder();
    ASSERT_EQ(list.list()->topLevelItemCount(), 2);
    // After an add, the new row, the second, is current.
    EXPECT_EQ(list.list()->currentItem(), list.list()->topLevelItem(1));
    EXPECT_EQ(list.list()->topLevelItem(0)->text(1), QStringLiteral("所有"));

    list.list()->selectAll();
    host.answer = IStoreHost::Yes;
    // Both rows are selected, yet the host is asked only once, and the answer Yes removes both
    // rows from the list and the library.
    list.removeSelected();
    EXPECT_EQ(host.questions, QStringList({QStringLiteral("您确定要删除此监视文件夹吗？")}));
    EXPECT_EQ(list.list()->topLevelItemCount(), 0);
    EXPECT_EQ(folderCount(), 0);
}

// A folder that came with an imported library waits, paused, until the user confirms it here.
TEST_F(WatchedFolderDialogsTest, APausedFolderIsShownAsSuchAndScannedOnceConfirmed)
{
    CTWatchedFolder folder(&library->database);
    folder.Path = watch;
    folder.AllFileType = true;
    // Stores a paused frequency that still keeps 2 as the value to resume with, as checked below.
    folder.Frequency = PausedWatchFrequency(2);
    ASSERT_TRUE(folder.Save(nullptr, nullptr));
    // Reloads the entries on every call, so each call sees the frequency as it is stored at that
    // moment.
    const auto frequencies = [this] {
        QList<int> found;
        QList<CTWatchedFolder_Entry> entries;
        FailureLog failures;
        EXPECT_TRUE(
            LoadWatchedFolderEntries(WatchedLibrary{library->context.libraryPath, 0, 1}, entries, failures));
        for (const CTWatchedFolder_Entry& entry : std::as_const(entries))
            found << entry.frequency;
        return found;
    };
    ASSERT_EQ(frequencies().size(), 1);
    // The paused value stored is expected to lie outside 0 to 3.
    EXPECT_FALSE(frequencies().first() >= 0 && frequencies().first() <= 3);

    CManageWatchedFoldersDlg list(&library->context);
    ASSERT_EQ(list.list()->topLevelItemCount(), 1);
    EXPECT_EQ(list.list()->topLevelItem(0)->text(0),
              watch + QStringLiteral("（已暂停，编辑并确定后开始监听）"));

    auto dialog = settings(folder.id);
    EXPECT_NE(dialog->findChild<QLabel*>(QStringLiteral("pausedNote")), nullptr);
    // The dialog shows the frequency the pause kept.
    EXPECT_EQ(dialog->frequency()->currentIndex(), 2);
    // Accepting with no change unpauses the folder: the stored frequency becomes plain 2.
    dialog->accept();
    ASSERT_EQ(dialog->result(), QDialog::Accepted) << host.messages.join('\n').toStdString();
    EXPECT_EQ(frequencies(), QList<int>{2});
    // fill rebuilds the rows from the library, so the row now shows the bare path.
    list.fill();
    EXPECT_EQ(list.list()->topLevelItem(0)->text(0), watch);
    EXPECT_EQ(settings(folder.id)->findChild<QLabel*>(QStringLiteral("pausedNote")), nullptr);
}
