#include "IntakeTestSupport.h"
#include "store/files/FolderWalk.h"
#include "store/intake/RepositoryImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Every road that gathers a chosen folder's files (the interactive gathering behind a drop,
// 添加文件夹, 从文件夹导入文件, the zip import and automation; the watched folders' walk) keeps
// inside the folder: a link that leads out is named and not followed, and a file a link inside
// names too is gathered once.
struct LinkCase
{
    const char* name;
    bool subfolders;
    // Links made before the gathering: {link below chosen/, target below the test's folder}.
    std::vector<std::pair<const char*, const char*>> links;
    QStringList gathered; // below chosen/, sorted
    QStringList named;    // below chosen/
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

// The test's folder holds chosen/a.txt, chosen/sub/b.txt, outside/secret.txt, outside/far/c.txt.
const LinkCase kCases[] = {
    {"a link to a file inside", true, {{"sub/again.txt", "chosen/a.txt"}}, {"a.txt", "sub/b.txt"}, {}},
    {"a link to a file outside",
     true,
     {{"out.txt", "outside/secret.txt"}},
     {"a.txt", "sub/b.txt"},
     {"out.txt"}},
    {"a link to a folder outside", true, {{"far", "outside/far"}}, {"a.txt", "sub/b.txt"}, {"far"}},
    {"a link to a folder inside", true, {{"again", "chosen/sub"}}, {"a.txt", "sub/b.txt"}, {}},
    {"a link loop up out of the folder", true, {{"sub/up", "."}}, {"a.txt", "sub/b.txt"}, {"sub/up"}},
    {"a link loop back to the folder", true, {{"sub/top", "chosen"}}, {"a.txt", "sub/b.txt"}, {}},
    {"a loop of links", true, {{"x", "chosen/y"}, {"y", "chosen/x"}}, {"a.txt", "sub/b.txt"}, {}},
    {"links into a sub-folder not walked",
     false,
     {{"l1.txt", "chosen/sub/b.txt"}, {"l2.txt", "chosen/sub/b.txt"}},
     {"a.txt", "l1.txt"},
     {}},
};

class FolderLinksTest : public testing::TestWithParam<LinkCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* file :
             {"chosen/a.txt", "chosen/sub/b.txt", "outside/secret.txt", "outside/far/c.txt"}) {
            const QString path = dir.filePath(QString::fromLatin1(file));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        for (const auto& [link, target] : GetParam().links)
            ASSERT_TRUE(
                QFile::link(dir.filePath(QString::fromLatin1(target)), chosen() + QString::fromLatin1(link)));
    }

    QString chosen() const { return dir.filePath(QStringLiteral("chosen/")); }

    QStringList belowChosen(QStringList paths) const
    {
        for (QString& path : paths) {
            EXPECT_TRUE(path.startsWith(chosen())) << path.toStdString();
            path = path.mid(chosen().size());
        }
        paths.sort();
        return paths;
    }

    QTemporaryDir dir;
};

TEST_P(FolderLinksTest, TheImportGatheringStaysInside)
{
    RecordingHost host;
    QStringList paths;
    QStringList outside;
    ASSERT_TRUE(GatherFilesForImport(chosen(), GetParam().subfolders, paths, host, &outside));
    EXPECT_EQ(belowChosen(paths), GetParam().gathered);
    EXPECT_EQ(belowChosen(outside), GetParam().named);

    TellLinksOutside(host, outside);
    ASSERT_EQ(host.messages.size(), GetParam().named.isEmpty() ? 0 : 1);
    for (const QString& link : GetParam().named)
        EXPECT_TRUE(host.messages.first().contains(chosen() + link)) << host.messages.first().toStdString();
}

TEST_P(FolderLinksTest, TheWatchedFoldersWalkStaysInside)
{
    QStringList paths;
    const std::atomic<bool> stop{false};
    WalkFolderFiles(
        chosen(), GetParam().subfolders, [&](WalkedFile&& file) { paths << file.path; }, stop);
    EXPECT_EQ(belowChosen(paths), GetParam().gathered);
}

INSTANTIATE_TEST_SUITE_P(Links, FolderLinksTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LinkCase>& info) {
                             return std::to_string(info.index);
                         });

} // namespace
