/*
 * Tests CTFiles, the record for one row of the Files table, against a library database opened by
 * the TableTest::Library fixture. Most tests go through a record bound to context(): they insert
 * rows with addFile, then run its methods and read the result back with raw SQL through rows,
 * scalar and run. FilesRefresh adds a real file on disk whose row was inserted with find data read
 * from that file, so RefreshFromDisk can be run against an unchanged, changed, deleted or restored
 * file.
 */
#include "TableTestSupport.h"
#include "store/schema/LibrarySchema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Empty fixture; the tests use helpers inherited from TableTest::Library: m_library, context, db,
// addFile, run, rows and scalar.
class FilesTable : public TableTest::Library
{};

// A second connection to the same library inserts between mine's GetNextFileID and mine's Insert.
// The id that was predicted goes to the other row and mine gets the next one, so Insert does not
// reuse an id worked out earlier.
TEST_F(FilesTable, InsertGivesTheRowsOwnIdWhileAnotherProcessInserts)
{
    CLibraryDatabase other;
    ASSERT_TRUE(other.OpenConnection(m_library.path()));
    LibraryContext otherContext;
    otherContext.database = &other;

    CTFiles mine(context());
    const int predicted = mine.GetNextFileID();
    CTFiles theirs(&otherContext);
    theirs.Path = QStringLiteral("/theirs.pdf");
    theirs.Name = QStringLiteral("theirs.pdf");
    EXPECT_EQ(theirs.Insert(), predicted);

    mine.Path = QStringLiteral("/mine.pdf");
    mine.Name = QStringLiteral("mine.pdf");
    const int id = mine.Insert();
    EXPECT_EQ(id, predicted + 1);
    EXPECT_EQ(mine.FindIDByPath(QStringLiteral("/mine.pdf")), id);
}

// Ids 1 to 3 are given out and then all deleted, yet the next id is 4: the counter never goes back
// to fill gaps.
TEST_F(FilesTable, NextFileIdCountsEveryIdEverGiven)
{
    CTFiles files(context());
    EXPECT_EQ(files.GetNextFileID(), 1);
    const int a = addFile(QStringLiteral("/a"));
    addFile(QStringLiteral("/b"));
    const int c = addFile(QStringLiteral("/c"));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(c, 3);
    for (int id = a; id <= c; ++id)
        ASSERT_TRUE(files.DeleteByID(id));
    EXPECT_EQ(files.GetNextFileID(), 4);
    EXPECT_EQ(addFile(QStringLiteral("/d")), 4);
}

// FindIDByPath matches case and whitespace exactly and returns -1 when nothing matches. Quotes in
// a path do not break the lookup, and _ and % are plain characters, not wildcards:
// "/docs/axb%.pdf" does not find "a_b%.pdf".
TEST_F(FilesTable, PathsMatchExactly)
{
    const int upper = addFile(QStringLiteral("/docs/Report.pdf"));
    const int lower = addFile(QStringLiteral("/docs/report.pdf"));
    const int quoted = addFile(QStringLiteral("/docs/O'Brien's.pdf"));
    const int wild = addFile(QStringLiteral("/docs/a_b%.pdf"));
    EXPECT_NE(upper, lower);
    struct Case
    {
        QString path;
        int id;
    };
    const Case cases[] = {
        {QStringLiteral("/docs/Report.pdf"), upper}, {QStringLiteral("/docs/report.pdf"), lower},
        {QStringLiteral("/docs/REPORT.pdf"), -1},    {QStringLiteral("/docs/O'Brien's.pdf"), quoted},
        {QStringLiteral("/docs/a_b%.pdf"), wild},    {QStringLiteral("/docs/axb%.pdf"), -1},
        {QStringLiteral("/docs/Report.pdf "), -1},
    };
    CTFiles files(context());
    for (const Case& c : cases)
        EXPECT_EQ(files.FindIDByPath(c.path), c.id) << qPrintable(c.path);
}

TEST_F(FilesTable, UpdateWritesTheRecordBack)
{
    const int id = addFile(QStringLiteral("/a.pdf"));
    CTFiles record(context());
    ASSERT_TRUE(record.SelectByID(id));
    ASSERT_TRUE(record.rowLoaded());
    record.Path = QStringLiteral("/moved/a'1.pdf");
    // Name and extensionId are set here only to show that Update leaves them as they were
    // inserted.
    record.Name = QStringLiteral("not written.pdf");
    record.extensionId = 4;
    record.Title = QStringLiteral("标题 'x'");
    record.Subject = QStringLiteral("s");
    record.Author = QStringLiteral("a");
    record.Category = QStringLiteral("c");
    record.Comments = QStringLiteral("100%");
    // These halves give a size of 2^32 + 0xfffffffe = 8589934590 bytes, which needs both words to
    // round-trip.
    record.findData.nFileSizeHigh = 1;
    record.findData.nFileSizeLow = 0xfffffffeu;
    record.findData.dwFileAttributes = 0x21;
    record.findData.ftCreationTime =
        DateTimeToFileTime(QDateTime(QDate(2010, 5, 1), QTime(8, 9, 10), Qt::UTC));
    // The high half comes first, so this is an extreme last-write time whose high word is all
    // ones, checked to come back unchanged.
    record.findData.ftLastWriteTime = FileTimeFromHalves(0xffffffffu, 0x80000000u);
    record.findData.ftLastAccessTime =
        DateTimeToFileTime(QDateTime(QDate(2011, 1, 2), QTime(3, 4, 5), Qt::UTC));
    record.addedTime = DateTimeToFileTime(QDateTime(QDate(2012, 12, 31), QTime(23, 59, 58), Qt::UTC));
    record.flags = 1;
    ASSERT_TRUE(record.Update());

    CTFiles loaded(context());
    ASSERT_TRUE(loaded.SelectByID(id));
    EXPECT_EQ(loaded.Path, record.Path);
    EXPECT_EQ(loaded.Name, QStringLiteral("a.pdf"));
    EXPECT_EQ(loaded.extensionId, -1); // as inserted: Update does not write it
    EXPECT_EQ(loaded.Title, record.Title);
    EXPECT_EQ(loaded.Comments, QStringLiteral("100%"));
    EXPECT_EQ(FindDataSize(loaded.findData), (quint64(1) << 32) + 0xfffffffeu);
    EXPECT_EQ(loaded.findData.dwFileAttributes, 0x21u);
    EXPECT_EQ(loaded.findData.ftCreationTime, record.findData.ftCreationTime);
    EXPECT_EQ(loaded.findData.ftLastWriteTime, record.findData.ftLastWriteTime);
    EXPECT_EQ(loaded.findData.ftLastAccessTime, record.findData.ftLastAccessTime);
    EXPECT_EQ(loaded.addedTime, record.addedTime);
    EXPECT_EQ(loaded.flags, 1u);
    // The three time stamps are stored as UTC text "yyyy-MM-dd hh:mm:ss", matching the QDateTimes
    // set above.
    EXPECT_EQ(rows(QStringLiteral("select Created_TmStmp, Accessed_TmStmp, Added_TmStmp from Files")),
              QStringList{QStringLiteral("2010-05-01 08:09:10|2011-01-02 03:04:05|2012-12-31 23:59:58")});
}

// A missing id is not an error. SelectByID returns true but rowLoaded stays false, and every field
// keeps its earlier value.
TEST_F(FilesTable, SelectingAMissingIdLeavesTheRecord)
{
    CTFiles record(context());
    record.Title = QStringLiteral("kept");
    record.idFile = 77;
    EXPECT_TRUE(record.SelectByID(12345));
    EXPECT_FALSE(record.rowLoaded());
    EXPECT_EQ(record.Title, QStringLiteral("kept"));
    EXPECT_EQ(record.idFile, 77);

    // A record built without a context can do nothing: SelectByID fails, and both FindIDByPath and
    // Insert return -1.
    CTFiles detached;
    EXPECT_FALSE(detached.SelectByID(1));
    EXPECT_EQ(detached.FindIDByPath(QStringLiteral("/a")), -1);
    EXPECT_EQ(detached.Insert(), -1);
}

TEST_F(FilesTable, NullColumnsLoadEmpty)
{
    // A raw insert leaves every other column NULL. By contrast, addFile stores extensionId as -1
    // (see the Update test).
    run(QStringLiteral("insert into Files (idFile, Path, Name) values (9, '/n', 'n');"));
    CTFiles record(context());
    record.Title = QStringLiteral("old");
    ASSERT_TRUE(record.SelectByID(9));
    ASSERT_TRUE(record.rowLoaded());
    // The NULL Title overwrites "old" with an empty string, rather than leaving the earlier value
    // in place.
    EXPECT_TRUE(record.Title.isEmpty());
    EXPECT_EQ(record.flags, 0u);
    EXPECT_EQ(record.extensionId, 0);
    EXPECT_EQ(record.findData.ftCreationTime, FILETIME());
}

TEST_F(FilesTable, PathChangesInBulk)
{
    addFile(QStringLiteral("/x/A.pdf"));
    addFile(QStringLiteral("/x/a.pdf"));
    CTFiles files(context());
    // The new path comes first and the old path second. Only the exact-case "/x/a.pdf" row
    // changes; "/x/A.pdf" is left alone.
    ASSERT_TRUE(files.UpdatePath(QStringLiteral("/y/it's.pdf"), QStringLiteral("/x/a.pdf")));
    EXPECT_EQ(rows(QStringLiteral("select Path from Files order by idFile")),
              (QStringList{QStringLiteral("/x/A.pdf"), QStringLiteral("/y/it's.pdf")}));
    // The prefix is added to the front of every row's path, quote included.
    ASSERT_TRUE(files.PrefixAllPaths(QStringLiteral("/root'")));
    EXPECT_EQ(rows(QStringLiteral("select Path from Files order by idFile")),
              (QStringList{QStringLiteral("/root'/x/A.pdf"), QStringLiteral("/root'/y/it's.pdf")}));
}

// Deleting one file also removes its rows in Collections_has_Files, Files_has_Tags and AddedFiles.
// The Collections and Tags tables keep their counts, so only the links go, not the collections or
// tags themselves.
TEST_F(FilesTable, DeleteRemovesTheFileWithEverythingPointingAtIt)
{
    const int gone = addFile(QStringLiteral("/gone.pdf"));
    const int kept = addFile(QStringLiteral("/kept.pdf"));
    for (int id : {gone, kept}) {
        ASSERT_EQ(AddFileToCollection(db(), 2, id), 1);
        ASSERT_EQ(AddTagToFile(db(), id, 3), 1);
        run(QStringLiteral("insert into AddedFiles values (NULL, %1, '/src', 1, 2);").arg(id));
    }
    CTFiles files(context());
    ASSERT_TRUE(files.DeleteByID(gone));
    EXPECT_EQ(rows(QStringLiteral("select idFile from Files")), QStringList{QString::number(kept)});
    const QString keptId = QString::number(kept);
    EXPECT_EQ(rows(QStringLiteral("select Files_idFile from Collections_has_Files")), QStringList{keptId});
    EXPECT_EQ(rows(QStringLiteral("select Files_idFile from Files_has_Tags")), QStringList{keptId});
    EXPECT_EQ(rows(QStringLiteral("select FileID from AddedFiles")), QStringList{keptId});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Collections")), 4);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Tags")), 26);
}

// SetFlags writes TarnFlags for idFile straight to the database and leaves the in-memory flags at
// 0.
TEST_F(FilesTable, SetFlagsLeavesTheRecordsFlags)
{
    CTFiles record(context());
    record.idFile = addFile(QStringLiteral("/f"));
    ASSERT_TRUE(record.SetFlags(1));
    EXPECT_EQ(record.flags, 0u);
    EXPECT_EQ(scalar(QStringLiteral("select TarnFlags from Files")), 1);
}

// Fixture: doc.txt holds "first" (5 bytes), and its row m_id was inserted with find data read from
// the file. That makes the stored size and times match the disk until a test changes the file.
class FilesRefresh : public FilesTable
{
protected:
    void SetUp() override
    {
        FilesTable::SetUp();
        m_path = m_library.folder() + QStringLiteral("/doc.txt");
        write("first");
        CTFiles record(context());
        record.Path = m_path;
        record.Name = QStringLiteral("doc.txt");
        ASSERT_TRUE(ReadFindData(m_path, record.findData));
        m_id = record.Insert();
        ASSERT_GT(m_id, 0);
    }

    // If a modified time is given, it is set after writing, so it overrides the time the write
    // itself stamps.
    void write(const QByteArray& content, const QDateTime& modified = QDateTime())
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        if (modified.isValid()) {
            ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
    }

    // Loads the row, refreshes it, and returns how often the document was read again.
    int refresh(CTFiles& record)
    {
        // refresh always reloads the row first; RefreshFromDisk does nothing on a record that has
        // no loaded row.
        EXPECT_TRUE(record.SelectByID(m_id));
        int reads = 0;
        EXPECT_TRUE(record.RefreshFromDisk([&](CTFiles& r) {
            ++reads;
            r.Title = QStringLiteral("read again");
        }));
        return reads;
    }

    int storedFlags()
    {
        return scalar(QStringLiteral("select TarnFlags from Files where idFile = %1").arg(m_id));
    }

    QString m_path;
    int m_id = 0;
};

// The size and times on disk still match the stored find data, so the callback is not called and
// no fill flag is set.
TEST_F(FilesRefresh, AnUnchangedFileIsNotReadAgain)
{
    CTFiles record(context());
    EXPECT_EQ(refresh(record), 0);
    EXPECT_TRUE(record.Title.isEmpty());
    EXPECT_FALSE(record.fill.title);
}

TEST_F(FilesRefresh, AChangedFileBringsItsFindDataAndProperties)
{
    // 15 bytes and a time one hour back make both the size and the modification time differ from
    // what was stored.
    write("changed content", QDateTime::currentDateTimeUtc().addSecs(-3600));
    CTFiles record(context());
    EXPECT_EQ(refresh(record), 1);
    EXPECT_EQ(record.Title, QStringLiteral("read again"));
    EXPECT_TRUE(record.fill.title && record.fill.subject && record.fill.author && record.fill.category &&
                record.fill.tags && record.fill.comments);
    EXPECT_EQ(FindDataSize(record.findData), quint64(15));
    // Nothing is written until Update.
    EXPECT_EQ(rows(QStringLiteral("select SizeLo, Title from Files")), QStringList{QStringLiteral("5|")});
}

// A vanished file sets flag 1 both in the record and, at once, in the database. Once the file is
// back, the stored flag returns to 0. The refresh must also clear the flag in the record, or the
// Update after it would write 1 again.
TEST_F(FilesRefresh, TheMissingFlagFollowsTheFile)
{
    ASSERT_TRUE(QFile::remove(m_path));
    CTFiles record(context());
    refresh(record);
    EXPECT_EQ(storedFlags(), 1);
    EXPECT_EQ(record.flags, 1u);

    write("back");
    CTFiles again(context());
    refresh(again);
    EXPECT_EQ(storedFlags(), 0);
    // A later Update must not store the old flag again.
    ASSERT_TRUE(again.Update());
    EXPECT_EQ(storedFlags(), 0);
}

// With no row loaded, RefreshFromDisk succeeds without calling the callback.
TEST_F(FilesRefresh, AnUnloadedRecordDoesNothing)
{
    CTFiles record(context());
    int reads = 0;
    EXPECT_TRUE(record.RefreshFromDisk([&](CTFiles&) { ++reads; }));
    EXPECT_EQ(reads, 0);
}

} // namespace
