// The library window's organisation commands: their dialogs run through seams that answer in the
// user's place, and what they store shows in the window.

#include "ViewFixture.h"

#include "PaneWait.h"
#include "browser/panes/BrowserPanel.h"
#include "browser/panes/CollectionPanel.h"
#include "browser/panes/LibraryPanes.h"
#include "browser/window/LibraryOrganiseCommands.h"
#include "browser/window/LibrarySettingsCommand.h"
#include "command/CommandIds.h"
#include "command/CommandTarget.h"
#include "organise/BrowseFolderDlg.h"
#include "organise/LibrarySettingDlg.h"
#include "organise/RenameCollectionDlg.h"
#include "organise/RenameFileDlg.h"
#include "organise/SmartCollectionsDlg.h"
#include "store/tables/CollectionItemData.h"
#include "store/tables/PaneQueries.h"
#include "store/tables/TFiles.h"
#include "store/tables/TSmartColl.h"
#include "ui/DialogSeams.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace CollectionItemData;

namespace {

// Fixture for the organise commands. SetUp builds a two-file library, opens the view, sends every
// modal dialog run through `runner` and registers the organise commands into `commands`. A test
// sets `runner` before it triggers a command. While `runner` is empty, every dialog answers
// Rejected, so a dialog nobody expected stores nothing.
class LibraryOrganiseCommandsTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The two files have different authors, so an "author contains" rule matches exactly one
        // of them. The Add asserts pin wang.txt to id 1 and li.txt to id 2, and later tests rely
        // on id 1 being wang.txt.
        FixtureFile wang;
        wang.path = fixture.dir.path() + "/wang.txt";
        wang.name = "wang.txt";
        wang.author = "王明";
        FixtureFile li;
        li.path = fixture.dir.path() + "/li.txt";
        li.name = "li.txt";
        li.author = "李华";
        ASSERT_EQ(fixture.Add(wang), 1);
        ASSERT_EQ(fixture.Add(li), 2);
        ASSERT_TRUE(fixture.Open());
        // The seams sit behind a shared pointer kept in `seams`, so LibrarySettingsCommand::Run
        // can be given the same seams the registered commands use.
        auto base = std::make_shared<DialogSeams>(OrganiseSeams(*fixture.view, fixture.storeHost));
        // The lambda reads `runner` when a dialog runs, not when SetUp runs, so each test can swap
        // it after the commands are registered.
        fixture.storeHost.user.onRun = [this](QDialog& dialog) {
            return runner ? runner(dialog) : int(QDialog::Rejected);
        };
        seams = base;
        // Registration comes last, after the seams and the dialog hook are wired, so the commands
        // see both.
        RegisterOrganiseCommands(*fixture.view, commands, seams);
    }

    // Table objects such as CTSmartColl and CTFiles built on this context read the same store that
    // the view shows.
    LibraryContext& Context() { return *fixture.view->Document()->Context(); }

    // 添加文件夹 with folder chosen in its dialog, sub-folders included.
    void AddFolder(const QString& folder)
    {
        // Only a CBrowseFolderDlg is answered. Any other dialog is rejected, so the command stops
        // without importing. Path and IncludeSubfolders are set before Accepted is returned, and
        // the command reads them after the dialog closes.
        runner = [folder](QDialog& dialog) {
            auto* browse = qobject_cast<CBrowseFolderDlg*>(&dialog);
            if (!browse)
                return int(QDialog::Rejected);
            browse->Path = folder;
            browse->IncludeSubfolders = true;
            return int(QDialog::Accepted);
        };
        // An ASSERT in a void helper only leaves the helper; the calling test goes on running.
        ASSERT_TRUE(commands.onCommand(Cmd::AddFolder));
    }

    // Smart collection "author contains text" stored in the library; its id.
    int StoreAuthorRule(const QString& name, const QString& text)
    {
        // With count set to 1, only index 0 of the Field, Condition and Value arrays is used. The
        // function returns -1 when Create fails, so a caller's ASSERT_GT(id, 0) stops the test.
        CTSmartColl smart(&Context());
        smart.count = 1;
        smart.Field[0] = 0;     // author
        smart.Condition[0] = 0; // contains
        smart.Value[0] = text;
        return smart.Create(name) ? smart.id : -1;
    }

    ViewFixture fixture;
    CommandMap commands;
    std::shared_ptr<DialogSeams> seams;
    std::function<int(QDialog&)> runner;
};

TEST_F(LibraryOrganiseCommandsTest, EditedSmartCollectionIsStoredAndListed)
{
    const int id = StoreAuthorRule("作者", "王");
    ASSERT_GT(id, 0);
    // A smart collection's item is kSmartCollectionBase plus its stored id, so a rule stored as id
    // 3 is item kSmartCollectionBase + 3. After the refresh the rule "author contains 王" keeps
    // only wang.txt, whose author is 王明.
    fixture.view->SetSelectedCollectionItem(kSmartCollectionBase + quint32(id));
    fixture.view->RefreshLibraryView();
    ASSERT_EQ(fixture.Column(FileListColumns::Name), QStringList{"wang.txt"});
    EXPECT_TRUE(fixture.view->StateOf(Cmd::EditSmartCollection).enabled);

    QString shownValue;
    // The editor must open showing the stored value 王, which is then replaced by 李. The lambda
    // returns the dialog's own result() after accept(), so the command sees the acceptance the
    // dialog itself recorded.
    runner = [&](QDialog& dialog) {
        auto* editor = qobject_cast<CSmartCollectionsDlg*>(&dialog);
        if (!editor)
            return int(QDialog::Rejected);
        shownValue = editor->row(0).value->text();
        editor->row(0).value->setText("李");
        editor->accept();
        return editor->result();
    };
    ASSERT_TRUE(commands.onCommand(Cmd::EditSmartCollection));

    EXPECT_EQ(shownValue, "王");
    CTSmartColl stored(&Context());
    ASSERT_TRUE(stored.SelectByID(id) && stored.rowLoaded());
    EXPECT_EQ(stored.Name, "作者");
    EXPECT_EQ(stored.count, 1);
    EXPECT_EQ(stored.Value[0], "李");
    // The list now shows li.txt, which proves the command re-filtered the view after storing, not
    // only wrote the row.
    EXPECT_EQ(fixture.Column(FileListColumns::Name), QStringList{"li.txt"});
}

TEST_F(LibraryOrganiseCommandsTest, CancelledEditAndOtherItemsStoreNothing)
{
    const int id = StoreAuthorRule("作者", "王");
    // The first run rejects the editor. The stored value 王 is checked at the end, after the second
    // part has also run.
    runner = [](QDialog&) { return int(QDialog::Rejected); };
    fixture.view->SetSelectedCollectionItem(kSmartCollectionBase + quint32(id));
    ASSERT_TRUE(commands.onCommand(Cmd::EditSmartCollection));

    int runs = 0;
    runner = [&](QDialog&) {
        ++runs;
        return int(QDialog::Accepted);
    };
    // Not a smart collection: no editor at all.
    fixture.view->SetSelectedCollectionItem(kLastAdded);
    EXPECT_FALSE(fixture.view->StateOf(Cmd::EditSmartCollection).enabled);
    ASSERT_TRUE(commands.onCommand(Cmd::EditSmartCollection));
    EXPECT_EQ(runs, 0);

    CTSmartColl stored(&Context());
    ASSERT_TRUE(stored.SelectByID(id) && stored.rowLoaded());
    EXPECT_EQ(stored.Value[0], "王");
}

TEST_F(LibraryOrganiseCommandsTest, PropertiesReadOnlyTheListAgain)
{
    LibraryPanes* panes = fixture.view->PaneSet();
    // Title moves to column 2 first, so that Author is free to be offered to column 0.
    panes->Browser()->SetDimension(2, PaneQueries::Title);
    panes->Browser()->SetDimension(0, PaneQueries::Author);
    fixture.view->RefreshLibraryView();
    ASSERT_TRUE(WaitForPanes(panes));
    // Row 0 is skipped because it is not an author value. The values are sorted because the pane
    // lists them in the library's own text order.
    auto authors = [&] {
        EXPECT_TRUE(WaitForPanes(panes));
        QStringList values;
        for (int row = 1; row < panes->Browser()->List(0)->count(); ++row)
            values << panes->Browser()->List(0)->Text(row);
        values.sort();
        return values;
    };
    ASSERT_EQ(authors(), (QStringList{"李华", "王明"}));
    fixture.List()->SelectRows({0});
    // The dialog stores a new author.
    runner = [&](QDialog&) {
        fixture.Execute("update Files set Author = '张三' where idFile = 1;");
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(commands.onCommand(Cmd::FileProperties));
    EXPECT_TRUE(fixture.Column(FileListColumns::Author).contains("张三"));
    EXPECT_EQ(authors(), (QStringList{"李华", "王明"}));
}

TEST_F(LibraryOrganiseCommandsTest, TheRenameDialogRefusesAnEmptyNameAndStoresTheNewOne)
{
    const int id = StoreAuthorRule("作者", "王");
    const quint32 item = kSmartCollectionBase + quint32(id);
    CCollectionPanel* pane = fixture.view->PaneSet()->Collections();
    pane->Reload();
    ASSERT_TRUE(pane->SelectItemData(item));
    fixture.view->SetSelectedCollectionItem(item);
    EXPECT_TRUE(fixture.view->StateOf(Cmd::RenameSmartCollection).enabled);

    QString shown;
    QString title;
    bool keptOpen = true;
    // Both an empty name and a blank-only name are tried. `keptOpen` stays true only if accept()
    // left neither of them Accepted. A valid name is then accepted and returned.
    runner = [&](QDialog& dialog) {
        auto* rename = qobject_cast<CRenameCollectionDlg*>(&dialog);
        if (!rename)
            return int(QDialog::Rejected);
        title = rename->windowTitle();
        shown = rename->edit()->text();
        // Empty, and blanks only.
        for (const char* typed : {"", "   "}) {
            rename->edit()->setText(typed);
            rename->accept();
            keptOpen = keptOpen && rename->result() != QDialog::Accepted;
        }
        rename->edit()->setText("王姓作者");
        rename->accept();
        return rename->result();
    };
    ASSERT_TRUE(commands.onCommand(Cmd::RenameSmartCollection));
    // Lets pending events be handled before the pane's tree is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(title, "重命名分类");
    EXPECT_EQ(shown, "作者");
    EXPECT_TRUE(keptOpen);
    // The refusal is reported through the store host's messages, not through a separate dialog.
    EXPECT_TRUE(fixture.storeHost.messages.contains("分类名称不能为空"));
    CTSmartColl stored(&Context());
    ASSERT_TRUE(stored.SelectByID(id) && stored.rowLoaded());
    EXPECT_EQ(stored.Name, "王姓作者");
    QStringList names;
    for (int i = 0; i < pane->SmartTree()->topLevelItemCount(); ++i)
        names << pane->SmartTree()->topLevelItem(i)->text(0);
    EXPECT_TRUE(names.contains("王姓作者"));
    // The pane keeps the same item selected after the rename, because the item is built from the
    // stored id, not from the name.
    EXPECT_EQ(pane->SelectedItemData(), item);

    // Not a smart collection: no dialog.
    int runs = 0;
    // The comma operator counts the run and then answers Accepted.
    runner = [&](QDialog&) { return ++runs, int(QDialog::Accepted); };
    fixture.view->SetSelectedCollectionItem(kLastAdded);
    EXPECT_FALSE(fixture.view->StateOf(Cmd::RenameSmartCollection).enabled);
    commands.onCommand(Cmd::RenameSmartCollection);
    EXPECT_EQ(runs, 0);
}

TEST_F(LibraryOrganiseCommandsTest, NewSmartCollectionsTakeTheFirstFreeNameAndAreChosenInThePane)
{
    // Every dialog is accepted unchanged, so each new smart collection keeps its default name. The
    // second one takes the " 2" suffix because the bare name is already taken.
    runner = [](QDialog& dialog) {
        dialog.accept();
        return dialog.result();
    };
    ASSERT_TRUE(commands.onCommand(Cmd::NewSmartCollection));
    ASSERT_TRUE(commands.onCommand(Cmd::NewSmartCollection));

    QStringList names;
    CTSmartColl smart(&Context());
    ASSERT_TRUE(smart.SelectAll());
    // The loop walks every stored row with MoveNext until it returns false.
    while (smart.rowLoaded()) {
        names << smart.Name;
        if (!smart.MoveNext())
            break;
    }
    EXPECT_EQ(names, (QStringList{"智能分类", "智能分类 2"}));
    CTSmartColl second(&Context());
    ASSERT_TRUE(second.SelectByName("智能分类 2") && second.rowLoaded());
    const quint32 item = kSmartCollectionBase + quint32(second.id);
    // Both the window and the pane must end on the newest collection, not the first one.
    EXPECT_EQ(fixture.view->SelectedCollectionItem(), item);
    ASSERT_NE(fixture.view->PaneSet(), nullptr);
    CCollectionPanel* pane = fixture.view->PaneSet()->Collections();
    EXPECT_EQ(pane->SelectedItemData(), item);
    ASSERT_NE(pane->SmartTree()->currentItem(), nullptr);
    EXPECT_EQ(pane->SmartTree()->currentItem()->text(0), "智能分类 2");
}

TEST_F(LibraryOrganiseCommandsTest, PaneAsksTheWindowToEditASmartCollection)
{
    const int id = StoreAuthorRule("作者", "王");
    fixture.view->PaneSet()->Collections()->Reload();
    CCollectionPanel* pane = fixture.view->PaneSet()->Collections();
    QList<int> requested;
    // The window's own handler would run the editor modally; the pane's request is what counts.
    QObject::disconnect(pane, &CCollectionPanel::commandRequested, nullptr, nullptr);
    QObject::connect(pane, &CCollectionPanel::commandRequested, [&](int command) { requested << command; });
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < pane->SmartTree()->topLevelItemCount(); ++i) {
        if (pane->SmartTree()->topLevelItem(i)->text(0) == "作者")
            item = pane->SmartTree()->topLevelItem(i);
    }
    ASSERT_NE(item, nullptr);

    Q_EMIT pane->SmartTree()->itemDoubleClicked(item, 0);

    EXPECT_EQ(requested, QList<int>{Cmd::EditSmartCollection});
    EXPECT_EQ(fixture.view->SelectedCollectionItem(), kSmartCollectionBase + quint32(id));
}

TEST_F(LibraryOrganiseCommandsTest, RenameChangesTheShownNameOnlyAndAnnouncesTheFile)
{
    // An empty file is written at the stored path, so the test can check that the rename neither
    // moves nor deletes it.
    const QString onDisk = fixture.dir.path() + "/wang.txt";
    QFile file(onDisk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    int row = 0;
    // Rows need not follow file ids, so the row showing id 1 is searched for. The loop ends at a
    // null Entry.
    while (fixture.view->Document()->Entry(row) && fixture.view->Document()->Entry(row)->idFile != 1)
        ++row;
    fixture.List()->SelectRows({row});
    ASSERT_TRUE(fixture.view->StateOf(Cmd::RenameFile).enabled);
    runner = [](QDialog& dialog) {
        auto* rename = qobject_cast<CRenameFileDlg*>(&dialog);
        if (!rename)
            return int(QDialog::Rejected);
        rename->edit()->setText("王's 报告");
        rename->accept();
        return rename->result();
    };
    // Only the stored Name changes. Path and the file on disk stay as they were, and the browser
    // host is told about file 1 exactly once.
    ASSERT_TRUE(commands.onCommand(Cmd::RenameFile));

    CTFiles record(&Context());
    ASSERT_TRUE(record.SelectByID(1) && record.rowLoaded());
    EXPECT_EQ(record.Name, "王's 报告");
    EXPECT_EQ(record.Path, onDisk);
    EXPECT_TRUE(QFile::exists(onDisk));
    EXPECT_EQ(fixture.browserHost.refreshedFiles, QList<int>{1});

    // With two rows selected, renaming is disabled.
    fixture.List()->SelectRows({0, 1});
    EXPECT_FALSE(fixture.view->StateOf(Cmd::RenameFile).enabled);
}

TEST_F(LibraryOrganiseCommandsTest, ChangedSettingsAreReadAgainInsideTheAssistantsPause)
{
    // The workspace type must not already be 1, so that equality afterwards proves the dialog
    // changed it.
    ASSERT_NE(fixture.view->Settings().workspaceType, 1);
    // Earlier state reports are cleared, so only this command's reports are compared.
    fixture.browserHost.states.clear();
    runner = [](QDialog& dialog) {
        auto* settings = qobject_cast<CLibrarySettingDlg*>(&dialog);
        if (!settings)
            return int(QDialog::Rejected);
        settings->workspaceType()->setCurrentIndex(1);
        settings->accept();
        return settings->result();
    };
    // The settings command is called directly with the fixture's shared seams, not through
    // `commands`.
    LibrarySettingsCommand::Run(*fixture.view, *seams);

    EXPECT_EQ(fixture.view->Settings().workspaceType, 1);
    EXPECT_EQ(fixture.view->Document()->Context()->workspaceType, 1);
    // The new mode 1 and the library path are reported between the STOP and START entries, so the
    // re-read happens while the assistant is paused.
    EXPECT_EQ(fixture.browserHost.broadcasts, (QStringList{"stop", "start"}));
    // The library's state is reported again with its mode, inside the pause.
    EXPECT_EQ(fixture.browserHost.states, (QStringList{"STOP ", "1 0 " + fixture.libraryPath, "START "}));
}

// Whichever way files come in, the store is asked once for the information of what was added:
// one file, or several.
TEST_F(LibraryOrganiseCommandsTest, EveryImportRoadAsksForTheInformationOfWhatItAdded)
{
    QString folder;
    // Each road pairs a label with one way of importing. Its lambda takes the file list and the
    // folder and ignores whichever of the two it does not use.
    struct Road
    {
        const char* name;
        std::function<void(LibraryOrganiseCommandsTest&, const QStringList&, const QString&)> run;
    };
    const Road roads[] = {
        {"drop on the list", [](LibraryOrganiseCommandsTest& t, const QStringList& files,
                                const QString&) { t.fixture.view->ImportDroppedFiles(files); }},
        {"add files",
         [](LibraryOrganiseCommandsTest& t, const QStringList& files, const QString&) {
             // toAdd is the browser host's answer when AddFiles asks which files to add.
             t.fixture.browserHost.toAdd = files;
             t.fixture.view->RouteCommand(Cmd::AddFiles);
         }},
        {"add folder",
         [](LibraryOrganiseCommandsTest& t, const QStringList&, const QString& from) { t.AddFolder(from); }},
    };
    int made = 0;
    for (const Road& road : roads) {
        // Each road runs with one file and with two. Every run gets a fresh folder in1 to in6, so
        // no run re-imports an earlier run's files.
        for (int count : {1, 2}) {
            SCOPED_TRACE(std::string(road.name) + " " + std::to_string(count));
            const QString from = fixture.dir.path() + QStringLiteral("/in%1").arg(++made);
            ASSERT_TRUE(QDir().mkpath(from));
            QStringList files;
            for (int i = 0; i < count; ++i) {
                QFile file(from + QStringLiteral("/f%1.txt").arg(i));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("text");
                files << file.fileName();
            }
            // The information log is cleared, so exactly one entry is expected per run.
            fixture.storeHost.information.clear();
            road.run(*this, files, from);
            // One file must produce "one " followed by the id the store gave that path. Two files
            // produce "several 2".
            const QString expected =
                count == 1 ? QStringLiteral("one %1").arg(CTFiles(&Context()).FindIDByPath(files.first()))
                           : QStringLiteral("several 2");
            EXPECT_EQ(fixture.storeHost.information, QStringList{expected});
        }
    }
}

// A drop and 添加文件夹 keep inside the chosen folder: a link that leads out is named when the
// import ends and its file is not added; a link to one of the folder's files adds no second row.
TEST_F(LibraryOrganiseCommandsTest, FolderRoadsStayInsideTheChosenFolder)
{
    // A file just outside the folders that will be imported.
    const QString outside = fixture.dir.path() + QStringLiteral("/outside.txt");
    QFile secret(outside);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    const std::pair<const char*, std::function<void(const QString&)>> roads[] = {
        {"drop on the list", [this](const QString& from) { fixture.view->ImportDroppedFiles({from}); }},
        {"add folder", [this](const QString& from) { AddFolder(from); }},
    };
    for (const auto& [name, run] : roads) {
        SCOPED_TRACE(name);
        // Each road gets its own folder named after its label, for example links-add folder.
        const QString from = fixture.dir.path() + QStringLiteral("/links-") + QString::fromLatin1(name);
        ASSERT_TRUE(QDir().mkpath(from + QStringLiteral("/sub")));
        QFile own(from + QStringLiteral("/own.txt"));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write(name);
        own.close();
        // out.txt links outside the folder. sub/again.txt links back to own.txt inside it.
        ASSERT_TRUE(QFile::link(outside, from + QStringLiteral("/out.txt")));
        ASSERT_TRUE(QFile::link(own.fileName(), from + QStringLiteral("/sub/again.txt")));
        // Messages are cleared, so the mention of out.txt must come from this run.
        fixture.storeHost.messages.clear();
        run(from);
        CTFiles files(&Context());
        // own.txt is stored once. Neither link path nor the outside target gets a row, and a
        // result of 0 or less means the path is not stored.
        EXPECT_GT(files.FindIDByPath(own.fileName()), 0);
        EXPECT_LE(files.FindIDByPath(from + QStringLiteral("/sub/again.txt")), 0);
        EXPECT_LE(files.FindIDByPath(from + QStringLiteral("/out.txt")), 0);
        EXPECT_LE(files.FindIDByPath(outside), 0);
        const QString said = fixture.storeHost.messages.join(QLatin1Char('\n'));
        // The import's closing messages must name the link that leads out.
        EXPECT_TRUE(said.contains(from + QStringLiteral("/out.txt"))) << said.toStdString();
    }
}

} // namespace
