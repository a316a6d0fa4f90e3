/*
 * Tests AutomationActions, the handlers for bus requests that show the window, add files and
 * convert to PDF, against a real library from IntakeFixture. The fixture's Hooks are lambdas over
 * test fields: the default library path, whether that library counts as open, the paths asked to
 * be opened, and how often the window was shown. Each action reports its result through a
 * callback. Messages for the user go to the host, and some of them appear only once the event loop
 * runs, after the caller already has its answer.
 */
#include "automation/AutomationActions.h"

#include "IntakeFixture.h"

#include "pdf/conversion/ConvertToPDFDlg.h"
#include "store/intake/RepositoryImport.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TFiles.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>

namespace {

// The actions against a real library, the way the program hooks them in.
class AutomationActionsTest : public IntakeFixture
{
protected:
    void SetUp() override
    {
        IntakeFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The repository uses the fixture's library context, so added files land in the library
        // the checks read.
        repository.context = &context;
        hooks.defaultLibraryPath = [this] { return defaultLibrary; };
        hooks.openLibrary = [this](const QString& path) { opened << path; };
        // Only the fixture's library is found as open, and only while libraryOpen holds; every
        // other path gives null.
        hooks.findOpenLibrary = [this](const QString& path) -> RepositoryInfo* {
            return path == library.path() && libraryOpen ? &repository : nullptr;
        };
        hooks.showMainWindow = [this] { ++shown; };
    }
    int addFile(AutomationActions& actions, const QString& path)
    {
        int result = -1;
        // result stays -1 if the callback has not run by the time addFile returns.
        actions.addFile(path, [&](int r) { result = r; });
        return result;
    }

    RepositoryInfo repository;
    AutomationActions::Hooks hooks;
    QString defaultLibrary;
    bool libraryOpen = true;
    QStringList opened;
    int shown = 0;
};

TEST_F(AutomationActionsTest, ShowOpensTheDefaultLibraryOnlyWhenOneIsRecorded)
{
    AutomationActions actions(hooks, host);
    // With no default library recorded, show still shows the window but opens nothing. shown
    // counts both calls.
    actions.show([](int) {});
    EXPECT_TRUE(opened.isEmpty());
    defaultLibrary = library.path();
    actions.show([](int) {});
    EXPECT_EQ(opened, QStringList{library.path()});
    EXPECT_EQ(shown, 2);
}

TEST_F(AutomationActionsTest, AddFileTakesAbsolutePathsAndGathersFolders)
{
    const QString one = make(QStringLiteral("one.txt"));
    make(QStringLiteral("folder/two.txt"));
    make(QStringLiteral("folder/deeper/three.txt"));
    AutomationActions actions(hooks, host);
    EXPECT_EQ(addFile(actions, one), 0); // no default library
    defaultLibrary = library.path();
    libraryOpen = false;
    EXPECT_EQ(addFile(actions, one), 0); // not open
    libraryOpen = true;
    EXPECT_EQ(addFile(actions, QStringLiteral("one.txt")), 0); // relative
    EXPECT_EQ(addFile(actions, one), 1);
    EXPECT_EQ(addFile(actions, one), 0); // already there
    // The folder gives two files, two.txt and deeper/three.txt, so subfolders are gathered too.
    EXPECT_EQ(addFile(actions, files.filePath(QStringLiteral("folder"))), 2);
    CTFiles row(&context);
    EXPECT_GT(row.FindIDByPath(files.filePath(QStringLiteral("folder/deeper/three.txt"))), 0);
}

// A folder added from the bus keeps inside it: a link that leads out is named once the caller has
// its answer, and its file is not added.
TEST_F(AutomationActionsTest, AddFileFollowsNoLinkOutOfAFolder)
{
    defaultLibrary = library.path();
    make(QStringLiteral("folder/two.txt"));
    const QString outside = make(QStringLiteral("outside.txt"));
    // folder/out.txt links to a file outside the folder, so only two.txt may be added.
    ASSERT_TRUE(QFile::link(outside, files.filePath(QStringLiteral("folder/out.txt"))));
    AutomationActions actions(hooks, host);
    EXPECT_EQ(addFile(actions, files.filePath(QStringLiteral("folder"))), 1);
    // The message naming the link is only queued, so the event loop must run before it shows.
    QCoreApplication::processEvents();
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].contains(files.filePath(QStringLiteral("folder/out.txt"))))
        << host.messages[0].toStdString();
}

// The caller on the bus gets its answer before a message box could wait for the user.
TEST_F(AutomationActionsTest, AddFileAnswersBeforeItsMessagesShow)
{
    defaultLibrary = library.path();
    AutomationActions actions(hooks, host);
    int answered = -1;
    int messagesWhenAnswered = -1;
    // The callback records how many messages existed when it ran; zero shows the answer came
    // first.
    actions.addFile(library.path(), [&](int added) {
        answered = added;
        messagesWhenAnswered = int(host.messages.size());
    });
    EXPECT_EQ(answered, 0); // the open library's own file is refused
    EXPECT_EQ(messagesWhenAnswered, 0);
    EXPECT_EQ(context.host, &host) << "the library's host is given back";
    QCoreApplication::processEvents();
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].contains(library.path())) << host.messages[0].toStdString();
}

// An import running on its worker holds the library: a call from the bus meanwhile waits for it
// and is answered once it has run.
TEST_F(AutomationActionsTest, AddFileWaitsForAnImportThatRuns)
{
    defaultLibrary = library.path();
    const QString one = make(QStringLiteral("one.txt"));
    const QStringList running = {make(QStringLiteral("asks.twk")), make(QStringLiteral("a.txt")),
                                 make(QStringLiteral("b.txt"))};
    AutomationActions actions(hooks, host);
    int answered = -1;
    int answeredDuringRun = -2;
    // When the import asks the user a question, the handler calls addFile while the import still
    // holds the library. It also notes whether that call answered at once.
    host.user.onAsk = [&](const ScriptedUserInteraction::Box&) {
        actions.addFile(one, [&](int added) { answered = added; });
        answeredDuringRun = answered;
        return int(IStoreHost::Ok);
    };
    EXPECT_EQ(ImportFilesToRepository(running, nullptr, repository, false), 3);
    // The call made during the import had not answered by then, nor had it once the import
    // returned.
    EXPECT_EQ(answeredDuringRun, -1);
    EXPECT_EQ(answered, -1);
    // Running the event loop lets the waiting addFile go ahead, and it adds the file with the
    // answer 1.
    QCoreApplication::processEvents();
    EXPECT_EQ(answered, 1);
    CTFiles row(&context);
    EXPECT_GT(row.FindIDByPath(one), 0);
}

TEST_F(AutomationActionsTest, ConvertWithoutALibraryWindowIsRefusedWithAMessage)
{
    AutomationActions actions(hooks, host);
    int result = -1;
    // No activeLibrary hook is set, so the conversion is refused with result 0 and one message.
    actions.convertToPdf({QStringLiteral("/a.doc")}, [&](int r) { result = r; });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(host.messages.size(), 1);
}

TEST_F(AutomationActionsTest, ConvertRunsTheDialogOnTheAbsolutePathsAndAnswersWhenItClosed)
{
    // The conversion needs the soffice executable, so the test is skipped when none is on the
    // path.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString text = make(QStringLiteral("notes.txt"), "notes to convert\n");
    hooks.activeLibrary = [this] { return ConversionTarget{&context, &repository}; };
    QStringList listed;
    // The dialog is accepted at once, after the paths it lists are collected.
    hooks.presentDialog = [&](CConvertToPDFDlg& dialog) {
        for (const PdfInfoRecord& record : dialog.records())
            listed << record.Path;
        dialog.accept();
    };
    AutomationActions actions(hooks, host);
    int result = -1;
    QEventLoop loop;
    actions.convertToPdf({QStringLiteral("relative.doc"), text}, [&](int r) {
        result = r;
        loop.quit();
    });
    // The loop quits after two minutes at the latest. It is entered only if the callback has not
    // already run.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (result == -1)
        loop.exec();
    EXPECT_EQ(result, 0);
    // The relative path is dropped, so only the absolute text file reaches the dialog.
    EXPECT_EQ(listed, QStringList{text});
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(QLatin1Char('\n')).toStdString();
    CTFiles row(&context);
    // The converted notes.pdf, written beside its source, must be added to the library.
    EXPECT_GT(row.FindIDByPath(files.filePath(QStringLiteral("notes.pdf"))), 0);
}

} // namespace
