/*
 * Checks that a library survives export to a library archive and import into another folder, with
 * every row and every file's bytes unchanged. The test builds a library of three files in one
 * collection with given tags and author. It exports all of them with or without a password, then
 * imports the archive into a fresh temporary folder. Rows turns a library into a list of what a
 * user sees per file plus the file's bytes, so one helper reads both libraries and a plain list
 * comparison decides the test. When python3 or unzip are on the PATH, the archive is also opened
 * with them.
 */
#include "transfer/libraryarchive/LibraryArchiveImport.h"

#include "BrowserTestHost.h"
#include "FileTreeSupport.h"

#include "transfer/TransferExport.h"

#include "store/intake/AddFileOptions.h"
#include "store/intake/RepositoryImport.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/FileListQuery.h"
#include "store/tables/FileLocations.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TCollections.h"
#include "store/tables/TFiles.h"
#include "store/tables/TTags.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TestFiles::RunProgram;

// Defaulting operator== makes two QList<Row> compare element by element in order, so the imported
// library must list its files in the same order LoadFileLocations gave for the exported one.
struct Row
{
    QString name, title, author, tags, collections;
    QByteArray content;
    bool operator==(const Row&) const = default;
};

// A file that cannot be opened reads as an empty array, so a missing file shows up as a content
// mismatch in the comparison rather than as an error here.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every row of a library with what a user sees of it, and where its file lies.
QList<Row> Rows(const QString& libraryPath, QStringList* paths = nullptr)
{
    // EXPECT rather than ASSERT throughout, because gtest's ASSERT macros return void and cannot
    // be used in a function that returns a list.
    CLibraryDatabase database;
    EXPECT_TRUE(database.Open(libraryPath));
    LibraryContext context;
    context.database = &database;
    QList<FileLocation> files;
    EXPECT_TRUE(LoadFileLocations(database, files));
    QList<Row> rows;
    for (const FileLocation& file : files) {
        CTFiles record(&context);
        EXPECT_TRUE(record.SelectByID(file.id) && record.rowLoaded());
        // Tags and collections are left empty here and filled from their own tables on the next
        // lines.
        Row row{record.Name, record.Title, record.Author, {}, {}, ReadAll(file.path)};
        CTTags(&database).GetFileTagsText(file.id, row.tags);
        CIDData collections;
        // Asked for one file at a time, so JoinNames gives just this file's collections as one
        // string.
        CTCollections(&database).GetCollectionsOfFiles({file.id}, collections);
        row.collections = collections.JoinNames();
        rows << row;
        if (paths)
            *paths << file.path;
    }
    return rows;
}

struct RoundTripCase
{
    // Copied into context.repositoryFlag of the library being exported.
    int repository;
    // An empty string means no password: unzip then gets no -P and the Python check passes None.
    const char* password;
};

class LibraryArchiveRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(fresh.isValid());
    }
    BrowserTestHost host;
    QTemporaryDir root;
    // A second temporary folder, distinct from root, so imported paths can be checked to lie
    // outside the exported library.
    QTemporaryDir fresh; // the other machine
};

} // namespace

TEST_P(LibraryArchiveRoundTrip, EveryFileAndEveryRowComesBack)
{
    const RoundTripCase c = GetParam();
    const QString libraryPath = root.path() + "/lib/Projects.twk";
    QDir().mkpath(root.path() + "/lib");
    QDir().mkpath(root.path() + "/out");
    {
        // This scope ends before Rows reopens the library and before the archive is checked, so
        // the writing connection and the context that points at it are destroyed first.
        CLibraryDatabase database;
        ASSERT_TRUE(database.Open(libraryPath));
        QStringList specialFolders;
        LibraryContext context;
        context.database = &database;
        context.specialFolders = &specialFolders;
        context.libraryPath = libraryPath;
        context.repositoryFlag = c.repository;
        host.wire(context);
        RepositoryInfo info;
        info.context = &context;
        info.SetFolder(host.dataFolder("Repository/rt"));
        ASSERT_TRUE(CTCollections(&database).Add("项目", CTCollections::kTopLevel));
        CTCollections collection(&database);
        ASSERT_TRUE(collection.SelectByName("项目") && collection.rowLoaded());

        QStringList sources;
        // Two files share the name 报告.txt in different folders, and their contents differ, so an
        // archive that merged or swapped them would fail the byte comparison.
        const QList<QPair<QString, QByteArray>> files = {
            {"a/报告.txt", "第一份"}, {"b/报告.txt", "second with the same name"}, {"c/notes.md", "# notes"}};
        for (const auto& [name, content] : files) {
            const QString path = root.path() + "/src/" + name;
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
            sources << path;
        }
        AddFileOptions options;
        options.collectionValue = collection.id + 1;
        options.collectionOffset = 1;
        options.texts.given.tags = true;
        options.texts.tags = "甲;乙";
        options.texts.given.author = true;
        options.texts.author = "作者";
        // The return value counts the files added, so all three must be taken.
        ASSERT_EQ(ImportFilesToRepository(sources, &options, info, true), 3);

        // The output path has no .zip; the check below expects library.zip, so the suffix is added
        // by the export. The work folder must be empty again afterwards.
        const ExportReport report =
            ExportLibraryFilesToZip(context, FileIdsOfCollectionItem(&context, CollectionItemData::kAllFiles),
                                    root.path() + "/out/library", root.path() + "/work", c.password);
        ASSERT_TRUE(report.ok) << report.error.toStdString();
        EXPECT_EQ(report.exported, 3);
        EXPECT_TRUE(report.failed.isEmpty());
    }
    // Read after the export, so the reference is the library exactly as it went into the archive.
    const QList<Row> before = Rows(libraryPath);
    ASSERT_EQ(before.size(), 3);
    const QString archive = root.path() + "/out/library.zip";
    ASSERT_TRUE(QFileInfo::exists(archive));
    EXPECT_EQ(QDir(root.path() + "/work").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // Other tools read the archive: the database at the root, each file in a folder of its own.
    const QString python = QStandardPaths::findExecutable("python3");
    if (!python.isEmpty()) {
        // Reading every entry with the password makes a wrong or missing decryption raise, which
        // changes the output. The script prints the number of entries with no folder and the
        // number whose first path component is 36 characters long, expected as 1 and 3.
        const QByteArray listing = RunProgram(python, {"-c",
                                                       "import sys, zipfile\n"
                                                       "z = zipfile.ZipFile(sys.argv[1])\n"
                                                       "pwd = sys.argv[2].encode() or None\n"
                                                       "names = z.namelist()\n"
                                                       "for n in names: z.read(n, pwd=pwd)\n"
                                                       "print(sum(1 for n in names if '/' not in n), sum(1 "
                                                       "for n in names if len(n.split('/')[0]) == 36))\n",
                                                       archive, QString::fromUtf8(c.password)});
        EXPECT_EQ(listing, QByteArray("1 3\n"));
    }
    const QString unzip = QStandardPaths::findExecutable("unzip");
    if (!unzip.isEmpty()) {
        // -t tests every entry and -q keeps it quiet.
        QStringList arguments = {"-tq"};
        if (*c.password)
            arguments << "-P" << QString::fromUtf8(c.password);
        EXPECT_FALSE(RunProgram(unzip, arguments << archive).isNull());
    }

    const QString destination = fresh.path() + "/Lib";
    ASSERT_TRUE(QDir().mkpath(destination));
    QString library;
    // The import reports the library file it created through library, and every message the host
    // receives must be absent for a clean import.
    EXPECT_TRUE(ImportLibraryFromZip(destination, archive, c.password, &library, host));
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join('\n').toStdString();
    ASSERT_EQ(library, destination + "/Projects.twk");
    QStringList paths;
    // The paths gathered here must all lie under the destination and be regular files, so no
    // imported row may point back into the exported library's folder.
    EXPECT_EQ(Rows(library, &paths), before);
    for (const QString& path : paths) {
        EXPECT_TRUE(path.startsWith(destination + "/")) << path.toStdString();
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    }
}

// Four runs: repository flag 0 and 1, each without and with a password containing a space.
INSTANTIATE_TEST_SUITE_P(BothModes, LibraryArchiveRoundTrip,
                         ::testing::Values(RoundTripCase{0, ""}, RoundTripCase{0, "pass word"},
                                           RoundTripCase{1, ""}, RoundTripCase{1, "pass word"}));
