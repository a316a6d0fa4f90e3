// The state of a checked-out copy under each workspace type, check-out, restore and release.

#include "WorkspaceTestSupport.h"

#include "SmallDisk.h"
#include "store/properties/IDocumentPropertyAccess.h"

#include <QFile>
#include <QFileInfo>

using namespace WorkspaceTest;

namespace {

// How each state case alters the fresh copy before its state is read.
enum class CopyCase
{
    CopyMissing,
    StampMissing,
    Unchanged,
    Changed
};

struct StateCase
{
    int workspaceType;
    CopyCase copy;
    // 0 for no change, 1 when type 1 has put the change back by itself, 2 for a change listed and
    // left in the copy.
    int expected;
};

std::ostream& operator<<(std::ostream& os, const StateCase& c)
{
    return os << "type " << c.workspaceType << " case " << int(c.copy) << " -> " << c.expected;
}

class WorkspaceStateTable : public WorkspaceFixture, public ::testing::WithParamInterface<StateCase>
{};

TEST_P(WorkspaceStateTable, StateFollowsCopyAndType)
{
    const StateCase c = GetParam();
    context.workspaceType = c.workspaceType;
    const int id = AddFile(QStringLiteral("report.txt"), "original");
    ASSERT_GT(id, 0);
    const QString copy = CheckOut(id);
    ASSERT_FALSE(copy.isEmpty());
    switch (c.copy) {
    case CopyCase::CopyMissing:
        // With the copy gone there is nothing to compare, so the state is 0.
        ASSERT_TRUE(QFile::remove(copy));
        break;
    case CopyCase::StampMissing:
        // Removing only the find stamp makes the file no longer count as this library's copy.
        ASSERT_TRUE(QFile::remove(FindStampPath(copy)));
        break;
    case CopyCase::Unchanged:
        break;
    case CopyCase::Changed:
        EditCopy(copy, "edited copy");
        break;
    }

    EXPECT_EQ(workspace->GetWorkspaceState(id), c.expected);

    const bool changed = c.copy == CopyCase::Changed;
    // Only type 1 puts a change into the repository by itself.
    EXPECT_EQ(ReadFile(RepositoryPath(id)), changed && c.workspaceType == 1 ? "edited copy" : "original");
    // Without its stamp the file is no copy of this library's, and is never stamped again.
    if (c.copy == CopyCase::StampMissing) {
        EXPECT_FALSE(QFileInfo::exists(FindStampPath(copy)));
        EXPECT_FALSE(workspace->IsInWorkspace(id));
    }
    // A change nobody restored or declined keeps its stamp, so it stays a change.
    if (changed && c.workspaceType != 1) {
        EXPECT_EQ(CompareCopyWithStamp(copy), CopyChange::Changed);
    }
    // Only state 2 puts the id in the changed list; state 1 has already restored it.
    EXPECT_EQ(workspace->ChangedIds().contains(id), c.expected == 2);
    EXPECT_TRUE(host.messages.isEmpty());
}

std::vector<StateCase> StateCases()
{
    std::vector<StateCase> cases;
    for (int type : {0, 1, 2, 3}) {
        for (CopyCase copy : {CopyCase::CopyMissing, CopyCase::StampMissing, CopyCase::Unchanged})
            cases.push_back({type, copy, 0});
        // Four types times four cases give 16 cases; only an edited copy is not 0: type 0 gives 0,
        // type 1 gives 1, types 2 and 3 give 2.
        cases.push_back({type, CopyCase::Changed, type == 0 ? 0 : type == 1 ? 1 : 2});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Types, WorkspaceStateTable, ::testing::ValuesIn(StateCases()));

struct ReleaseCase
{
    int workspaceType;
    bool edited;
    int answer;
    bool asked;
    // What the repository file holds once the release is done.
    QByteArray repositoryAfter;
};

std::ostream& operator<<(std::ostream& os, const ReleaseCase& c)
{
    return os << "type " << c.workspaceType << (c.edited ? " edited" : " unchanged") << " answer "
              << c.answer;
}

class WorkspaceReleaseTable : public WorkspaceFixture, public ::testing::WithParamInterface<ReleaseCase>
{};

TEST_P(WorkspaceReleaseTable, ChangedCopyIsReleasedOnlyAfterTheAnswer)
{
    const ReleaseCase c = GetParam();
    context.workspaceType = c.workspaceType;
    // The shown name, not the repository name, begins the question asked about a changed copy.
    const int id = AddFile(QStringLiteral("a.txt"), "original", QStringLiteral("季度报告"));
    const QString copy = CheckOut(id);
    ASSERT_FALSE(copy.isEmpty());
    if (c.edited)
        EditCopy(copy, "a longer edited copy");
    host.answers = {c.answer};

    // Whatever is answered, the release succeeds and removes the copy and both its stamps.
    EXPECT_TRUE(workspace->ConfirmWorkspaceRelease(id));

    ASSERT_EQ(host.questions.size(), c.asked ? 1 : 0);
    if (c.asked) {
        EXPECT_TRUE(host.questions.first().startsWith(QStringLiteral("季度报告 was modified")));
    }
    EXPECT_EQ(ReadFile(RepositoryPath(id)), c.repositoryAfter);
    // The stored size follows the restored content, e.g. 20 bytes after a Yes and 8 after a No.
    EXPECT_EQ(StoredSize(id), quint64(c.repositoryAfter.size()));
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(FindStampPath(copy)));
    EXPECT_FALSE(QFileInfo::exists(PropertyStampPath(copy)));
    EXPECT_FALSE(workspace->IsInWorkspace(id));
}

std::vector<ReleaseCase> ReleaseCases()
{
    const QByteArray original = "original";
    const QByteArray edited = "a longer edited copy";
    std::vector<ReleaseCase> cases;
    for (int type : {0, 1, 2, 3}) {
        cases.push_back({type, false, IStoreHost::Yes, false, original});
        // Type 1 has put the change back before anything is asked.
        const bool asks = type != 1;
        cases.push_back({type, true, IStoreHost::Yes, asks, edited});
        // A No keeps the original content except under type 1, where the edit was already restored
        // before the release.
        cases.push_back({type, true, IStoreHost::No, asks, asks ? original : edited});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Answers, WorkspaceReleaseTable, ::testing::ValuesIn(ReleaseCases()));

TEST_F(WorkspaceFixture, ReleaseKeepsTheCopyWhenTheRestoreFails)
{
    context.workspaceType = 3;
    const int id = AddFile(QStringLiteral("a.txt"), "original");
    const QString copy = CheckOut(id);
    EditCopy(copy, "edited");
    // Nowhere to write the restored file to.
    ASSERT_TRUE(QDir(repository).removeRecursively());
    host.answers = {IStoreHost::Yes};

    EXPECT_FALSE(workspace->ConfirmWorkspaceRelease(id));

    EXPECT_EQ(host.messages, QStringList{QStringLiteral("复制文件失败")});
    EXPECT_EQ(ReadFile(copy), "edited");
    // The failed restore leaves the copy and its stamp, so the edit is still seen as a change.
    EXPECT_EQ(CompareCopyWithStamp(copy), CopyChange::Changed);
}

TEST_F(WorkspaceFixture, CopyIsNamedAfterTheRepositoryFileNotTheShownName)
{
    const int first = AddFile(QStringLiteral("a.pdf"), "pdf", QStringLiteral("报告"));
    const int second = AddFile(QStringLiteral("a.doc"), "doc", QStringLiteral("报告"));
    const QString firstCopy = CheckOut(first);
    const QString secondCopy = CheckOut(second);

    // Named as the six-digit id, an underscore and the repository file name, so the two rows with
    // the shown name 报告 get different copies.
    EXPECT_EQ(firstCopy, workspaceFolder + QString::asprintf("%06d_a.pdf", first));
    EXPECT_EQ(secondCopy, workspaceFolder + QString::asprintf("%06d_a.doc", second));
    EXPECT_EQ(ReadFile(firstCopy), "pdf");
    EXPECT_EQ(ReadFile(secondCopy), "doc");
    EXPECT_NE(FindStampPath(firstCopy), FindStampPath(secondCopy));
    // The same stem with two extensions keeps two stamps.
    EXPECT_NE(FindStampPath(QStringLiteral("/w/000001_a.pdf")),
              FindStampPath(QStringLiteral("/w/000001_a.doc")));
    EXPECT_TRUE(QFileInfo::exists(FindStampPath(firstCopy)));
    EXPECT_TRUE(QFileInfo::exists(PropertyStampPath(secondCopy)));
}

TEST_F(WorkspaceFixture, CheckOutAsksToOpenAndAnExistingCopyOnlyOpens)
{
    const int id = AddFile(QStringLiteral("notes.txt"), "text");
    QList<int> refreshed;
    QObject::connect(workspace.get(), &CWorkspace::fileRefreshed, [&](int idFile) { refreshed << idFile; });
    host.answers = {IStoreHost::Yes};

    // A new copy with the flag true asks once whether to open it, and Yes opens it.
    ASSERT_TRUE(workspace->CheckOutToWorkspace(id, true));
    const QString copy = workspace->CopyPath(id);
    ASSERT_EQ(host.questions.size(), 1);
    EXPECT_EQ(host.questions.first(), copy + QStringLiteral(" 已添加到工作区，是否立即打开？"));
    EXPECT_EQ(opened, QStringList{copy});

    // Edited, then checked out again: opened as it is, neither asked nor overwritten.
    EditCopy(copy, "edited");
    ASSERT_TRUE(workspace->CheckOutToWorkspace(id, true));
    EXPECT_EQ(host.questions.size(), 1);
    EXPECT_EQ(opened, (QStringList{copy, copy}));
    EXPECT_EQ(ReadFile(copy), "edited");
    // Each check-out, new or existing, emits fileRefreshed for the row.
    EXPECT_EQ(refreshed, (QList<int>{id, id}));
}

TEST_F(WorkspaceFixture, RestoreReplacesTheRepositoryFileAndRefreshesTheRow)
{
    context.workspaceType = 2;
    const int id = AddFile(QStringLiteral("notes.txt"), "short");
    const QString copy = CheckOut(id);
    EditCopy(copy, "a good deal longer than before");
    ASSERT_EQ(workspace->GetWorkspaceState(id), 2);

    ASSERT_TRUE(workspace->RestoreToRepository(id));

    EXPECT_EQ(ReadFile(RepositoryPath(id)), "a good deal longer than before");
    // The restored text "a good deal longer than before" is 30 bytes, and the row's stored size
    // follows it.
    EXPECT_EQ(StoredSize(id), quint64(30));
    // Nothing but the restored file is left beside it.
    EXPECT_EQ(QDir(repository).entryList(QDir::Files), QStringList{QFileInfo(RepositoryPath(id)).fileName()});
    // After the restore the stamp is taken again from the copy, which then counts as unchanged.
    EXPECT_EQ(CompareCopyWithStamp(copy), CopyChange::Unchanged);
    EXPECT_FALSE(workspace->ChangedIds().contains(id));
}

// A PDF's texts as the file's first line gives them ("title=..."); it carries no category or
// comments, as a PDF never does.
class FirstLineTitleAccess : public IDocumentPropertyAccess
{
public:
    // The title is the text after the first '=' on line one: "title=new\n" gives "new". A file
    // that cannot be opened leaves every field empty, but read still succeeds.
    bool read(const QString& path, SummaryProperties& texts) override
    {
        texts = {};
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            texts.title = QString::fromUtf8(file.readLine()).trimmed().section(QLatin1Char('='), 1);
        return true;
    }
    SummaryWrite write(const QString&, const SummaryProperties&, const SummaryFields&) override
    {
        // Nothing is written back into the file.
        return SummaryWrite::Unchanged;
    }
};

TEST_F(WorkspaceFixture, RestoreOfAnEditedPdfKeepsTheRowsCategoryAndComments)
{
    FirstLineTitleAccess access;
    context.properties = &access;
    const int id = AddFile(QStringLiteral("paper.pdf"), "title=old\n");
    {
        CTFiles row(&context);
        ASSERT_TRUE(row.SelectByID(id));
        // Set in the row only, so after the restore they can have come from nowhere but the row.
        row.Category = QStringLiteral("论文");
        row.Comments = QStringLiteral("只在文件库中");
        ASSERT_TRUE(row.Update());
    }
    const QString copy = CheckOut(id);
    ASSERT_FALSE(copy.isEmpty());
    EditCopy(copy, "title=new\n");

    ASSERT_TRUE(workspace->RestoreToRepository(id));

    CTFiles row(&context);
    ASSERT_TRUE(row.SelectByID(id));
    // The title is read back from the edited file, while the category and comments, which the PDF
    // reader cannot give, keep the row's values.
    EXPECT_EQ(row.Title, QStringLiteral("new"));
    EXPECT_EQ(row.Category, QStringLiteral("论文"));
    EXPECT_EQ(row.Comments, QStringLiteral("只在文件库中"));
}

TEST_F(WorkspaceFixture, ACheckOutOntoAFullDiskSaysSoAndLeavesNoHalfCopy)
{
    const int id = AddFile(QStringLiteral("big.txt"), QByteArray(200 * 1024, 'x'));
    ASSERT_TRUE(QDir().mkpath(workspaceFolder));
    // The small disk is mounted over the workspace folder, too small for the 200 KiB file.
    const SmallDisk disk(workspaceFolder, 64);
    if (!disk.mounted())
        GTEST_SKIP() << "no small disk can be mounted here (needs root and mount namespaces)";

    EXPECT_FALSE(workspace->CheckOutToWorkspace(id, false));
    ASSERT_EQ(host.messages.size(), 1);
    // The one message says the disk is full and names the folder.
    EXPECT_TRUE(host.messages.first().contains(QStringLiteral("磁盘已满")) &&
                host.messages.first().contains(workspaceFolder))
        << host.messages.first().toStdString();
    // The failed copy leaves no part of itself in the folder, hidden or not.
    EXPECT_EQ(QDir(workspaceFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(WorkspaceFixture, RestoreOfADeletedRowSaysSo)
{
    const int id = AddFile(QStringLiteral("notes.txt"), "text");
    CheckOut(id);
    CTFiles files(&context);
    ASSERT_TRUE(files.DeleteByID(id));

    // Once the row is deleted, the restore has no repository file to write to and says so.
    EXPECT_FALSE(workspace->RestoreToRepository(id));
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("在存储库中找不到该文件")});
}

TEST_F(WorkspaceFixture, RemovingTheLastCopyRemovesTheFolder)
{
    const int id = AddFile(QStringLiteral("notes.txt"), "text");
    CheckOut(id);
    ASSERT_TRUE(workspace->IsInWorkspace(id));

    // Once the copy and its stamps go, the empty folder is removed too.
    ASSERT_TRUE(workspace->RemoveFromWorkspace(id));
    EXPECT_FALSE(QFileInfo::exists(workspaceFolder));
}

} // namespace
