/*
 * Tests MissingFileResolver and the two missing-file dialogs against a real library database in a
 * temporary folder. SetUp wires a LibraryContext to the database and to a host whose user
 * interaction is scripted, then stores one file present on disk and two flagged MissingOnDisk
 * whose paths are never created. resolver() builds a resolver whose remove question and file
 * chooser answer as the test says and record the paths asked about. row() reads a record back so
 * each test can show that only the resolved entry changed. The last test drives the real dialogs
 * with mouse clicks and keys.
 */
#include "ScriptedUserInteraction.h"
#include "browser/missingfiles/MissingFileDlg.h"
#include "browser/missingfiles/MissingFileResolver.h"
#include "browser/missingfiles/MissingFilesDlg.h"
#include "store/host/StoreHost.h"

#include "store/schema/LibraryDatabase.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TFiles.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A record as read back; exists stays false when the id selects no row.
struct Row
{
    bool exists = false;
    QString path;
    quint32 flags = 0;
};

// A library with two missing files and one present; every question is answered by the test.
class MissingFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(database.Open(dir.filePath("fixture.twk")));
        // The context must be filled before any CTFiles record is built on it in add().
        context.database = &database;
        context.libraryPath = dir.filePath("fixture.twk");
        context.host = &host;
        QDir().mkpath(dir.filePath("docs"));
        // Only this file is written to disk; the two others point into a folder that is never
        // made.
        present = add(write("docs/present.pdf"), 0);
        gone = add(dir.filePath("old/report.pdf"), CTFiles::MissingOnDisk);
        alsoGone = add(dir.filePath("old/notes.txt"), CTFiles::MissingOnDisk);
    }

    // Records the messages the resolver shows instead of showing them.
    ScriptedUserInteraction user;
    // Messages go to the scripted user and are recorded, not shown.
    DefaultStoreHost host{&user};

    QString write(const QString& relative)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content of " + relative.toUtf8());
        return path;
    }
    int add(const QString& path, quint32 flags)
    {
        CTFiles record(&context);
        record.Path = path;
        record.Name = QFileInfo(path).fileName();
        record.flags = flags;
        // Insert gives the new id; a value of 0 or less fails the test here.
        const int id = record.Insert();
        EXPECT_GT(id, 0);
        return id;
    }
    Row row(int id)
    {
        CTFiles record(&context);
        Row r;
        // Both checks must pass; otherwise the Row keeps exists false and an empty path.
        if (record.SelectByID(id) && record.rowLoaded())
            r = {true, record.Path, record.flags};
        return r;
    }
    // The remove question answers remove and records the path asked about. The chooser returns
    // chosen, and an empty string stands for no choice made.
    MissingFileResolver resolver(bool remove, const QString& chosen = QString())
    {
        MissingFileResolver r(&context);
        r.setAskRemove([this, remove](const QString& path, QWidget*) {
            asked.append(path);
            return remove;
        });
        r.setChooseFile([chosen](const QString&, QWidget*) { return chosen; });
        return r;
    }
    MissingFileResolver::Entry entry(int id)
    {
        const Row r = row(id);
        // The entry carries the record's current path and its file name.
        return {id, r.path, QFileInfo(r.path).fileName()};
    }

    QTemporaryDir dir;
    CLibraryDatabase database;
    LibraryContext context;
    int present = 0, gone = 0, alsoGone = 0;
    QStringList& messages = user.messages;
    QStringList asked;
};

TEST_F(MissingFileTest, RemoveTakesOutOnlyThatEntry)
{
    const auto e = entry(gone);
    EXPECT_EQ(resolver(true).resolve(e), MissingFileResolver::Outcome::Removed);
    // The remove question was asked once, with the entry's path.
    EXPECT_EQ(asked, QStringList{e.path});
    EXPECT_FALSE(row(gone).exists);
    EXPECT_TRUE(row(alsoGone).exists);
    EXPECT_TRUE(row(present).exists);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MissingFileTest, UpdateLocationMovesThatRowAndClearsItsMissingFlag)
{
    const QString moved = write("new place/report.pdf");
    EXPECT_EQ(resolver(false, moved).resolve(entry(gone)), MissingFileResolver::Outcome::Relocated);
    const Row r = row(gone);
    EXPECT_EQ(r.path, moved);
    EXPECT_EQ(r.flags & CTFiles::MissingOnDisk, 0u);
    // The others keep their state.
    EXPECT_EQ(row(alsoGone).flags & CTFiles::MissingOnDisk, quint32(CTFiles::MissingOnDisk));
    EXPECT_EQ(row(present).path, dir.filePath("docs/present.pdf"));
    EXPECT_TRUE(messages.isEmpty());
}

// Without a chooser of its own the resolver asks for the new place through the library's host.
TEST_F(MissingFileTest, TheNewPlaceIsChosenThroughTheLibrarysHost)
{
    const QString moved = write("elsewhere/report.pdf");
    // The scripted user answers the host's chooser with this path.
    user.chosen = {moved};
    MissingFileResolver r(&context);
    // Only the remove question is replaced; choosing is left to the host.
    r.setAskRemove([](const QString&, QWidget*) { return false; });
    EXPECT_EQ(r.resolve(entry(gone)), MissingFileResolver::Outcome::Relocated);
    ASSERT_EQ(user.choices.size(), 1);
    EXPECT_EQ(user.choices.first().chooser, ScriptedUserInteraction::Chooser::Open);
    EXPECT_EQ(row(gone).path, moved);
}

// A chosen file must have the same name as the missing one, including letter case, or the resolve
// is cancelled with a message. An empty choice ends silently as not relocated.
TEST_F(MissingFileTest, UpdateLocationRefusesAnotherNameOrNoChoice)
{
    const struct
    {
        const char* name;
        QString chosen;
        MissingFileResolver::Outcome outcome;
        QString message;
    } cases[] = {
        {"other name", write("elsewhere/summary.pdf"), MissingFileResolver::Outcome::Cancelled,
         QStringLiteral("文件名不匹配！ 操作取消")},
        {"letter case", write("elsewhere/Report.pdf"), MissingFileResolver::Outcome::Cancelled,
         QStringLiteral("文件名不匹配！ 操作取消")},
        {"nothing chosen", QString(), MissingFileResolver::Outcome::NotRelocated, QString()},
    };
    // In every case the record must still match this snapshot afterwards.
    const Row before = row(gone);
    for (const auto& c : cases) {
        messages.clear();
        EXPECT_EQ(resolver(false, c.chosen).resolve(entry(gone)), c.outcome) << c.name;
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.name;
        EXPECT_EQ(row(gone).path, before.path) << c.name;
        EXPECT_EQ(row(gone).flags, before.flags) << c.name;
    }
}

TEST_F(MissingFileTest, RepositoryModePutsTheFileBackUnderItsRecordedPath)
{
    // With the repository flag set, relocating copies the found file to the recorded path rather
    // than changing the path. The found file itself is kept.
    context.repositoryFlag = 1;
    const QString found = write("found/report.pdf");
    const QString recorded = row(gone).path;
    EXPECT_EQ(resolver(false, found).resolve(entry(gone)), MissingFileResolver::Outcome::Relocated);
    EXPECT_EQ(row(gone).path, recorded);
    EXPECT_EQ(row(gone).flags & CTFiles::MissingOnDisk, 0u);
    QFile copy(recorded);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("content of found/report.pdf"));
    EXPECT_TRUE(QFile::exists(found));
}

TEST_F(MissingFileTest, TheSeveralFilesQuestionEndsTheOperationUnlessConfirmed)
{
    // Run for both answers, so the result follows the answer and the question is asked exactly
    // once.
    for (const bool answer : {true, false}) {
        MissingFileResolver r(&context);
        int asks = 0;
        r.setAskGoThrough([&](QWidget*) {
            ++asks;
            return answer;
        });
        EXPECT_EQ(r.confirmGoThrough(), answer);
        EXPECT_EQ(asks, 1);
    }
}

TEST(MissingFileDialogs, ButtonsAndKeysGiveTheirAnswers)
{
    const QString path = "/home/u/Documents/a very long folder name/report.pdf";
    {
        CMissingFileDlg dialog(path);
        // The title joins a fixed prefix with the full path.
        EXPECT_EQ(dialog.windowTitle(), "Missing file - " + path);
        EXPECT_EQ(dialog.removeButton()->text(), "移除");
        EXPECT_EQ(dialog.relocateButton()->text(), "更新位置");
        EXPECT_TRUE(dialog.removeButton()->isDefault());
        dialog.show();
        QTest::mouseClick(dialog.removeButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const struct
    {
        const char* name;
        bool clickRelocate;
    } rejections[] = {{"更新位置", true}, {"Escape", false}};
    for (const auto& c : rejections) {
        CMissingFileDlg dialog(path);
        dialog.show();
        dialog.setResult(-1);
        if (c.clickRelocate)
            QTest::mouseClick(dialog.relocateButton(), Qt::LeftButton);
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.name;
    }
    {
        CMissingFilesDlg dialog;
        EXPECT_EQ(dialog.windowTitle(), "丢失文件");
        dialog.show();
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        CMissingFilesDlg dialog;
        dialog.show();
        dialog.setResult(-1);
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

} // namespace
