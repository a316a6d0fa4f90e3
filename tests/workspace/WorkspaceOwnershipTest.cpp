// Which files the workspace takes for its copies: only those it checked out for this library and
// this row. The user's own files in the workspace folder, named like rows, and another library's
// copies in a shared folder are never opened, stamped, read in or removed; nor is a database
// this process holds replaced or removed.

#include "WorkspaceTestSupport.h"

#include <QFileInfo>

#include <cstdio>

using namespace WorkspaceTest;

namespace {

// A second repository-mode library beside the fixture's, with its own repository.
struct OtherLibrary
{
    // Shares the fixture's host, notifier and workspace folder, but has its own database file and
    // repository folder, so its row ids can collide with the fixture's.
    OtherLibrary(const QString& root, IStoreHost& host, IWorkspaceNotifier& notifier,
                 const QString& workspaceFolder)
        : repository(root + QStringLiteral("/other-repository/"))
    {
        QDir().mkpath(repository);
        database.Open(root + QStringLiteral("/other.twk"));
        workspace = MakeLibraryWorkspace(database, context, host, notifier, workspaceFolder, opened);
    }
    ~OtherLibrary()
    {
        // The workspace goes before the database it was made over is closed.
        workspace.reset();
        database.Close();
    }

    CLibraryDatabase database;
    LibraryContext context;
    std::unique_ptr<CWorkspace> workspace;
    QString repository;
    // Paths the other workspace asked the host to open, kept apart from the fixture's list so each
    // library's openings can be checked separately.
    QStringList opened;
};

// A row whose repository file has the given name, as a library from elsewhere may hold.
int AddRow(LibraryContext& context, const QString& path, const QByteArray& content)
{
    // The row takes its file's name and find record as they are on disk; a failed write or read
    // returns -1, which the callers' id checks then reject.
    CTFiles record(&context);
    record.Path = path;
    record.Name = QFileInfo(path).fileName();
    if (!WriteFile(path, content) || !ReadFindData(path, record.findData))
        return -1;
    return record.Insert();
}

enum class Operation
{
    CheckOut,
    Stamp,
    State,
    ReleaseYes,
    ReleaseNo,
    Remove,
    Restore
};

struct ForeignCase
{
    // With next = 1, "%1_notes.txt" becomes "000001_notes.txt", the very name a copy of that row
    // would get in the workspace.
    const char* repositoryName; // "%1" is the row's id, as the intake names repository files
    const char* userFile;
    Operation operation;
};

std::ostream& operator<<(std::ostream& os, const ForeignCase& c)
{
    return os << c.userFile << " op " << int(c.operation);
}

class WorkspaceForeignFiles : public WorkspaceFixture, public ::testing::WithParamInterface<ForeignCase>
{};

TEST_P(WorkspaceForeignFiles, TheUsersFileIsNeverTakenForTheCopy)
{
    const ForeignCase c = GetParam();
    // Type 3 lists and announces changes without restoring them, so any step that took the user's
    // file for a copy would show up as a question or a listed id.
    context.workspaceType = 3;
    // The user's file was there before the library chose this folder.
    QDir().mkpath(workspaceFolder);
    const QString userFile = workspaceFolder + QLatin1String(c.userFile);
    ASSERT_TRUE(WriteFile(userFile, "the user's own"));
    // Dated an hour back, so any write, stamp or touch by the workspace changes the time checked
    // at the end.
    const QDateTime written = QDateTime::currentDateTimeUtc().addSecs(-3600);
    ASSERT_TRUE(SetModified(userFile, written));
    CTFiles probe(&context);
    // The next id is read first so the repository name can carry it; the assertion after AddRow
    // proves the guess matched the inserted row.
    const int next = probe.GetNextFileID();
    const QString repositoryFile =
        repository +
        QString::fromLatin1(c.repositoryName).replace(QStringLiteral("%1"), QString::asprintf("%06d", next));
    const int id = AddRow(context, repositoryFile, "library file");
    ASSERT_EQ(id, next);
    // One queued answer per case: No for ReleaseNo and Yes for the rest, so a question, if one
    // were asked, would get the answer the case names.
    host.answers = {c.operation == Operation::ReleaseNo ? IStoreHost::No : IStoreHost::Yes};

    switch (c.operation) {
    case Operation::CheckOut: {
        ASSERT_TRUE(workspace->CheckOutToWorkspace(id, false));
        const QString copy = workspace->CopyPath(id);
        // The user's file holds the name, so the copy must go elsewhere in the folder rather than
        // over it.
        EXPECT_NE(copy, userFile);
        EXPECT_TRUE(copy.startsWith(workspaceFolder));
        EXPECT_EQ(ReadFile(copy), "library file");
        EXPECT_TRUE(workspace->IsInWorkspace(id));
        break;
    }
    case Operation::Stamp:
        // The stamp is refused because the file is no check-out of this library's.
        EXPECT_FALSE(workspace->WriteWorkspaceStamp(userFile));
        break;
    case Operation::State:
        EXPECT_EQ(workspace->GetWorkspaceState(id), 0);
        EXPECT_FALSE(workspace->IsInWorkspace(id));
        break;
    case Operation::ReleaseYes:
    case Operation::ReleaseNo:
        // A release with no copy of its own to give back still succeeds, and nothing is asked.
        EXPECT_TRUE(workspace->ConfirmWorkspaceRelease(id));
        break;
    case Operation::Remove:
        workspace->RemoveFromWorkspace(id);
        break;
    case Operation::Restore:
        EXPECT_FALSE(workspace->RestoreToRepository(id));
        break;
    }

    // Whatever the operation, the user's file keeps its content and time, gets no stamps and is
    // never opened, and the repository file stays as it was.
    EXPECT_EQ(ReadFile(userFile), "the user's own");
    EXPECT_EQ(QFileInfo(userFile).lastModified().toSecsSinceEpoch(), written.toSecsSinceEpoch());
    EXPECT_FALSE(QFileInfo::exists(FindStampPath(userFile)));
    EXPECT_FALSE(QFileInfo::exists(PropertyStampPath(userFile)));
    EXPECT_EQ(ReadFile(repositoryFile), "library file");
    EXPECT_FALSE(opened.contains(userFile));
    // Nothing is asked about a change in a file that is no copy.
    EXPECT_TRUE(host.questions.isEmpty());
    EXPECT_FALSE(workspace->ChangedIds().contains(id));
}

// Three name pairs times seven operations give 21 cases.
std::vector<ForeignCase> ForeignCases()
{
    struct Names
    {
        const char* repositoryName;
        const char* userFile;
    };
    // Rows named like the user's files, and a file of the user's that has a copy's own name.
    const Names names[] = {
        {".profile", ".profile"}, {"report.txt", "report.txt"}, {"%1_notes.txt", "000001_notes.txt"}};
    std::vector<ForeignCase> cases;
    for (const Names& n : names) {
        for (Operation operation :
             {Operation::CheckOut, Operation::Stamp, Operation::State, Operation::ReleaseYes,
              Operation::ReleaseNo, Operation::Remove, Operation::Restore})
            cases.push_back({n.repositoryName, n.userFile, operation});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Operations, WorkspaceForeignFiles, ::testing::ValuesIn(ForeignCases()));

TEST_F(WorkspaceFixture, TwoLibrariesSharingAFolderNeverTouchEachOthersCopies)
{
    context.workspaceType = 3;
    // Both libraries share one workspace folder, so each row's copy name alone cannot tell them
    // apart.
    OtherLibrary other(m_dir.path(), host, notifier, workspaceFolder);
    other.context.workspaceType = 3;
    // The same row in both, as after copying the library file or restoring one archive twice.
    const int id = AddFile(QStringLiteral("report.txt"), "first library");
    // The other library's first row gets the same id, 1, as the fixture's.
    ASSERT_EQ(AddRow(other.context, other.repository + QStringLiteral("000001_report.txt"), "second library"),
              id);
    const QString copy = CheckOut(id);
    ASSERT_FALSE(copy.isEmpty());
    EditCopy(copy, "edited in the first library");

    EXPECT_FALSE(other.workspace->IsInWorkspace(id));
    EXPECT_EQ(other.workspace->GetWorkspaceState(id), 0);
    // The other library must not take the fixture's edited copy as its own, so it checks out a
    // copy of its own under another name.
    ASSERT_TRUE(other.workspace->CheckOutToWorkspace(id, false));
    const QString otherCopy = other.workspace->CopyPath(id);
    EXPECT_NE(otherCopy, copy);
    EXPECT_EQ(ReadFile(otherCopy), "second library");
    EXPECT_FALSE(other.opened.contains(copy));
    // Checking out a copy that already exists opens it, even with the flag false; after both calls
    // the other library has opened only its own copy, once.
    ASSERT_TRUE(other.workspace->CheckOutToWorkspace(id, false));
    EXPECT_EQ(other.opened, QStringList{otherCopy});

    host.answers = {IStoreHost::Yes};
    // The other library's copy is unchanged, so it is released without a question and the first
    // library's edited copy and check-out stay as they are.
    EXPECT_TRUE(other.workspace->ConfirmWorkspaceRelease(id));
    EXPECT_TRUE(host.questions.isEmpty());
    EXPECT_EQ(ReadFile(other.repository + QStringLiteral("000001_report.txt")), "second library");
    EXPECT_FALSE(QFileInfo::exists(otherCopy));
    EXPECT_EQ(ReadFile(copy), "edited in the first library");
    EXPECT_TRUE(workspace->IsInWorkspace(id));
    EXPECT_EQ(workspace->CopyPath(id), copy);

    // The first library's change is still its own to restore.
    host.answers = {IStoreHost::Yes};
    // The fixture's edit is still seen: one question, and Yes puts it into the fixture's
    // repository only.
    EXPECT_TRUE(workspace->ConfirmWorkspaceRelease(id));
    EXPECT_EQ(host.questions.size(), 1);
    EXPECT_EQ(ReadFile(RepositoryPath(id)), "edited in the first library");
    EXPECT_EQ(ReadFile(other.repository + QStringLiteral("000001_report.txt")), "second library");
}

TEST_F(WorkspaceFixture, ACopiedLibraryFileHasNoCopies)
{
    const int id = AddFile(QStringLiteral("report.txt"), "original");
    const QString copy = CheckOut(id);
    ASSERT_FALSE(copy.isEmpty());
    // The database is closed first so the file is copied whole.
    database.Close();
    ASSERT_TRUE(QFile::copy(m_dir.path() + QStringLiteral("/library.twk"),
                            m_dir.path() + QStringLiteral("/copy.twk")));
    ASSERT_TRUE(database.Open(m_dir.path() + QStringLiteral("/copy.twk")));
    // The library path must follow the file now open, since the workspace below is built from this
    // context.
    context.libraryPath = database.path();
    CWorkspace copied(host, &notifier);
    copied.SetContext(&context);
    copied.SetFolder(workspaceFolder);

    EXPECT_FALSE(copied.IsInWorkspace(id));
    host.answers = {IStoreHost::Yes};
    // The copied library claims none of the copies, so the release finds nothing of its own and
    // leaves the copy and its stamp in place.
    EXPECT_TRUE(copied.ConfirmWorkspaceRelease(id));
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(FindStampPath(copy)));
}

TEST_F(WorkspaceFixture, AMovedLibraryKeepsItsCopies)
{
    const int id = AddFile(QStringLiteral("report.txt"), "original");
    const QString copy = CheckOut(id);
    ASSERT_FALSE(copy.isEmpty());
    database.Close();
    ASSERT_TRUE(QFile::rename(m_dir.path() + QStringLiteral("/library.twk"),
                              m_dir.path() + QStringLiteral("/moved.twk")));
    ASSERT_TRUE(database.Open(m_dir.path() + QStringLiteral("/moved.twk")));
    context.libraryPath = database.path();
    CWorkspace moved(host, &notifier);
    moved.SetContext(&context);
    moved.SetFolder(workspaceFolder);

    // After the rename, the same workspace folder still yields the copy for this row.
    EXPECT_TRUE(moved.IsInWorkspace(id));
    EXPECT_EQ(moved.CopyPath(id), copy);
}

// A copy checked out before its stamp named the library: the find record alone.
TEST_F(WorkspaceFixture, AnOlderStampOfTheRowsOwnCopyIsKept)
{
    context.workspaceType = 3;
    const int id = AddFile(QStringLiteral("report.txt"), "original");
    const QString copy = CheckOut(id);
    ASSERT_FALSE(copy.isEmpty());
    QFile stamp(FindStampPath(copy));
    ASSERT_TRUE(stamp.open(QIODevice::ReadWrite));
    // Cut back to kFindDataSize bytes, the stamp holds only the find record.
    ASSERT_TRUE(stamp.resize(kFindDataSize));
    stamp.close();
    EditCopy(copy, "edited before the upgrade");

    EXPECT_TRUE(workspace->IsInWorkspace(id));
    // State 2: the copy is still recognised as this row's and listed as changed.
    EXPECT_EQ(workspace->GetWorkspaceState(id), 2);
    host.answers = {IStoreHost::Yes};
    EXPECT_TRUE(workspace->ConfirmWorkspaceRelease(id));
    EXPECT_EQ(ReadFile(RepositoryPath(id)), "edited before the upgrade");
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(WorkspaceFixture, AnOlderStampOnAFileNotNamedForItsRowIsNotTaken)
{
    // The repository name has no id prefix, so no copy of this row could ever be named .bashrc.
    const int id = AddRow(context, repository + QStringLiteral(".bashrc"), "library file");
    QDir().mkpath(workspaceFolder);
    const QString userFile = workspaceFolder + QStringLiteral(".bashrc");
    ASSERT_TRUE(WriteFile(userFile, "the user's own"));
    WIN32_FIND_DATAW record;
    ASSERT_TRUE(ReadFindData(userFile, record));
    // A stamp built from the user's file's own find record, and a time a minute back, make the
    // file look like a changed copy but for its name.
    ASSERT_TRUE(WriteFile(FindStampPath(userFile), FindDataToBytes(record)));
    ASSERT_TRUE(SetModified(userFile, QDateTime::currentDateTimeUtc().addSecs(-60)));
    host.answers = {IStoreHost::No};

    EXPECT_FALSE(workspace->IsInWorkspace(id));
    // The release finds no copy of its own; the No queued would only matter if a question were
    // asked, and none is.
    EXPECT_TRUE(workspace->ConfirmWorkspaceRelease(id));
    EXPECT_EQ(ReadFile(userFile), "the user's own");
    EXPECT_TRUE(host.questions.isEmpty());
}

// Many editors save by writing a new file and renaming it over the old one.
class WorkspaceSavedByRename : public WorkspaceFixture, public ::testing::WithParamInterface<int>
{};

TEST_P(WorkspaceSavedByRename, IsStillTheCopyButOnlyARestoredOneIsRemoved)
{
    const int answer = GetParam();
    context.workspaceType = 3;
    const int id = AddFile(QStringLiteral("report.txt"), "original");
    const QString copy = CheckOut(id);
    ASSERT_FALSE(copy.isEmpty());
    const QString saved = workspaceFolder + QStringLiteral(".report.txt.swp");
    ASSERT_TRUE(WriteFile(saved, "saved by the editor"));
    // A minute back, so the scan-state check does not treat the file as still being written.
    ASSERT_TRUE(SetModified(saved, QDateTime::currentDateTimeUtc().addSecs(-60)));
    // The rename replaces the copy with a different file under the same name, as an editor's save
    // would.
    ASSERT_EQ(std::rename(QFile::encodeName(saved).constData(), QFile::encodeName(copy).constData()), 0);

    EXPECT_TRUE(workspace->IsInWorkspace(id));
    // Taken over by rename, the file is still this row's copy and counts as changed.
    EXPECT_EQ(workspace->GetWorkspaceState(id), 2);
    host.answers = {answer};
    EXPECT_TRUE(workspace->ConfirmWorkspaceRelease(id));

    EXPECT_EQ(host.questions.size(), 1);
    const bool restored = answer == IStoreHost::Yes;
    // Yes puts the saved text into the repository and removes the file; No leaves the repository
    // alone and the file in place, but either way the stamp goes and the check-out ends.
    EXPECT_EQ(ReadFile(RepositoryPath(id)), restored ? "saved by the editor" : "original");
    // Declined, the file that took the copy's name stays where it is, no longer checked out.
    EXPECT_EQ(QFileInfo::exists(copy), !restored);
    EXPECT_FALSE(QFileInfo::exists(FindStampPath(copy)));
    EXPECT_FALSE(workspace->IsInWorkspace(id));
}

INSTANTIATE_TEST_SUITE_P(Answers, WorkspaceSavedByRename,
                         ::testing::Values(int(IStoreHost::Yes), int(IStoreHost::No)));

TEST_F(WorkspaceFixture, CheckOutRefusesWhenOtherFilesHoldEveryName)
{
    QDir().mkpath(workspaceFolder);
    const int id = AddFile(QStringLiteral("report.txt"), "library file");
    // The plain name and its "(2)" to "(10)" forms, ten in all, every name the check-out would
    // try.
    QStringList names{QStringLiteral("000001_report.txt")};
    for (int k = 2; k <= 10; ++k)
        names << QStringLiteral("000001_report (%1).txt").arg(k);
    for (const QString& name : names)
        ASSERT_TRUE(WriteFile(workspaceFolder + name, "the user's own"));

    EXPECT_FALSE(workspace->CheckOutToWorkspace(id, false));

    // The refusal names the first name the check-out would have used.
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("工作区中已有同名的其他文件，无法检出：") +
                                         workspaceFolder + names.first()});
    for (const QString& name : names)
        EXPECT_EQ(ReadFile(workspaceFolder + name), "the user's own");
    // Nothing new was written, not even a stamp: the folder holds only the user's ten files.
    EXPECT_EQ(QDir(workspaceFolder).entryList(QDir::Files | QDir::Hidden).size(), names.size());
}

// A library kept as a repository file, open here: replacing or removing it by path would leave
// its connection writing into a file nobody sees.
TEST_F(WorkspaceFixture, ARestoreNeverReplacesAHeldDatabase)
{
    context.workspaceType = 3;
    CTFiles probe(&context);
    // The held database is made at the repository path the next row's id gives, so the row and the
    // file agree.
    const QString path = repository + QString::asprintf("%06d_held.twk", probe.GetNextFileID());
    CLibraryDatabase held;
    ASSERT_TRUE(held.Open(path));
    CTFiles record(&context);
    record.Path = path;
    record.Name = QStringLiteral("held.twk");
    ASSERT_TRUE(ReadFindData(path, record.findData));
    const int id = record.Insert();
    const QString copy = CheckOut(id);
    ASSERT_FALSE(copy.isEmpty());
    EditCopy(copy, "not a library");

    // The restore refuses because the database is still open here, and says so with its path; the
    // copy's edit is left in the copy.
    EXPECT_FALSE(workspace->RestoreToRepository(id));

    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.first().contains(path));
    EXPECT_NE(ReadFile(path), "not a library");
    EXPECT_EQ(ReadFile(copy), "not a library");
    held.Close();
}

TEST_F(WorkspaceFixture, ACopyOpenAsALibraryIsNotRemoved)
{
    const QString path = repository + QStringLiteral("000001_kept.twk");
    {
        CLibraryDatabase library;
        ASSERT_TRUE(library.Open(path));
    }
    CTFiles record(&context);
    record.Path = path;
    record.Name = QStringLiteral("kept.twk");
    ASSERT_TRUE(ReadFindData(path, record.findData));
    const int id = record.Insert();
    // Id 1 must match the "000001_" prefix written into the path above.
    ASSERT_EQ(id, 1);
    const QString copy = CheckOut(id);
    ASSERT_FALSE(copy.isEmpty());
    CLibraryDatabase opened;
    ASSERT_TRUE(opened.Open(copy));

    // While the copy is open as a database the removal is refused with one message naming it, and
    // the file stays.
    EXPECT_FALSE(workspace->RemoveFromWorkspace(id));

    EXPECT_TRUE(QFileInfo::exists(copy));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.first().contains(copy));
    opened.Close();
}

} // namespace
