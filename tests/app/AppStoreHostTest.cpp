/*
 * Checks AppStoreHost, the store's bridge to the user interface: questions and messages go to a
 * scripted IUserInteraction, options and data folders come from the profile beneath temporary XDG
 * folders, and progress captions reach the interaction. The second test shows that the information
 * dialogs asked for after an import are not opened during the call but later from the event loop,
 * parented to the library's window through the hooks, and skipped when that window has closed.
 */
#include "app/AppStoreHost.h"
#include "QtPrinters.h"
#include "ScriptedUserInteraction.h"
#include "options/Registry.h"

#include "LibraryFixture.h"
#include "organise/GetInfoDlg.h"
#include "organise/MultipleProfileInformationDlg.h"
#include "store/tables/LibraryContext.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(AppStoreHostTest, QuestionsGoThroughTheUserInteractionAndOptionsComeFromTheProfile)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    ScriptedUserInteraction user;
    // The scripted answer is No, so ask must return No whatever the question.
    user.answer = IUserInteraction::No;
    AppStoreHost host(user);

    EXPECT_EQ(host.ask("覆盖吗?", "Warning", IStoreHost::YesNo, IStoreHost::Question), IStoreHost::No);
    host.message("数据库创建失败", QString(), IStoreHost::Error);
    // Both the question and the message reach the interaction as boxes, in call order.
    ASSERT_EQ(user.boxes.size(), 2);
    EXPECT_EQ(user.boxes[0].text, QStringLiteral("覆盖吗?"));
    EXPECT_EQ(user.boxes[0].buttons, IUserInteraction::YesNo);
    EXPECT_EQ(user.boxes[0].icon, IUserInteraction::Question);
    EXPECT_FALSE(user.boxes[1].question);
    EXPECT_EQ(user.boxes[1].icon, IUserInteraction::Error);

    // Before anything is written, the missing option falls back to the given default 0.
    EXPECT_EQ(host.option("Maximumfiles", 0).toInt(), 0);
    CRegistry::WriteProfileValue("Options", "Maximumfiles", 1200);
    EXPECT_EQ(host.option("Maximumfiles", 0).toInt(), 1200);
    // The folder keeps the trailing slash of the requested subfolder.
    EXPECT_EQ(host.dataFolder("Temp/"), home.filePath("data") + "/Pellam Software/Pellam Document/Temp/");

    std::unique_ptr<IStoreProgress> progress = host.beginProgress("添加文件", 10);
    ASSERT_NE(progress, nullptr);
    progress->setPos(3);
    EXPECT_FALSE(progress->cancelled());
    EXPECT_EQ(user.progressCaptions, QStringList{"添加文件"});
}

// After an import the store asks for the information of what it added: one file gets the
// information dialog, several the multiple-file dialog, each once the import has returned, over
// its library's window while that is open.
TEST(AppStoreHostTest, ImportedFilesOpenTheDialogForTheirNumber)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    ASSERT_TRUE(CreateFixtureLibrary(home.filePath("t.twk")));
    CLibraryDatabase database;
    ASSERT_TRUE(database.OpenConnection(home.filePath("t.twk")));
    QList<int> ids;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        FixtureFile file;
        file.path = home.filePath(name);
        file.name = name;
        ids << AddFixtureFile(database, file);
    }
    LibraryContext context;
    context.database = &database;
    context.libraryPath = home.filePath("t.twk");

    ScriptedUserInteraction user;
    AppStoreHost host(user);
    QWidget window;
    bool windowOpen = true;
    QStringList shown;
    QList<LibraryContext*> ended;
    AppStoreHost::InformationHooks hooks;
    // The hook hands out the window only for this context and only while windowOpen is true, which
    // lets the test close the window between queueing and showing.
    hooks.window = [&](LibraryContext* c) { return windowOpen && c == &context ? &window : nullptr; };
    hooks.ended = [&](LibraryContext* c) { ended << c; };
    user.onRun = [&](QDialog& dialog) {
        shown << QString::fromLatin1(dialog.metaObject()->className());
        EXPECT_EQ(dialog.parentWidget(), &window);
        // The first dialog is accepted and the second rejected, so the ended hook is checked to
        // run for both answers.
        return shown.size() == 1 ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    host.setInformationHooks(hooks);

    host.showFileInformation(&context, ids[0]);
    // Not while the import still runs.
    EXPECT_TRUE(shown.isEmpty());
    // Running the queued events is what opens the dialog that showFileInformation requested.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, QStringList{"CGetInfoDlg"});

    host.showMultipleFileInformation(&context, ids);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, (QStringList{"CGetInfoDlg", "CMultipleProfileInformationDlg"}));
    // Whatever the answer, the window shows the added files afterwards.
    EXPECT_EQ(ended, (QList<LibraryContext*>{&context, &context}));

    // The window closed before the dialog's turn: nothing opens over a library that is gone.
    host.showFileInformation(&context, ids[1]);
    // The window closes after the request is queued but before the event loop runs it, so no third
    // dialog may appear.
    windowOpen = false;
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), 2);
    // The connection is closed before the temporary folder holding the library is removed at the
    // end of the scope.
    database.Close();
}

} // namespace
