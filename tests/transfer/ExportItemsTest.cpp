/*
 * Tests of the export dialogs and export functions on a small library. The fixture imports two
 * text files, puts one into a named collection and lets a smart collection match the other. Each
 * test builds CExportFolderDlg or CExportZipDlg for a tree item and checks the picker's entries,
 * its preselection and the OK state. Some tests accept the dialog and pass its SelectedItem and
 * OutputPath to ExportSelectionToZip or ExportLibraryFilesToZip. The archive is then read back
 * with libzip to compare its entry names and the library copy inside it.
 */
#include "OrganiseTestSupport.h"

#include "transfer/ExportDialogs.h"
#include "transfer/TransferExport.h"

#include "store/intake/RepositoryImport.h"
#include "store/schema/LibrarySchema.h"
#include "store/tables/FileListQuery.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TCollections.h"
#include "store/tables/TFiles.h"
#include "store/tables/TSmartColl.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <zip.h>

using namespace OrganiseTest;

namespace {

// The entry names of an archive, read with libzip itself.
QStringList EntryNames(const QString& archive)
{
    QStringList names;
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    // An archive that cannot be opened gives an empty list, which compares like an archive with no
    // entries.
    if (!zip)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names << QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
    // zip_discard closes the read-only archive without writing anything back.
    zip_discard(zip);
    // Sorting makes the comparison independent of the order in which the entries were written.
    names.sort();
    return names;
}

// One entry's bytes.
QByteArray EntryData(const QString& archive, const QString& name)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QByteArray data;
    zip_stat_t stat;
    zip_file_t* file = nullptr;
    // zip_stat supplies the size so that the buffer is sized in one go; the entry is opened only
    // when it exists.
    if (zip_stat(zip, name.toUtf8().constData(), 0, &stat) == 0 &&
        (file = zip_fopen(zip, name.toUtf8().constData(), 0))) {
        data.resize(qsizetype(stat.size));
        // A short read counts as failure and gives an empty array, as a missing entry does.
        if (zip_fread(file, data.data(), stat.size) != zip_int64_t(stat.size))
            data.clear();
        zip_fclose(file);
    }
    zip_discard(zip);
    return data;
}

// The item data of each picker entry in display order, read as integers; an entry without data
// reads as 0.
QList<int> PickerData(const QComboBox* picker)
{
    QList<int> data;
    for (int i = 0; i < picker->count(); ++i)
        data << picker->itemData(i).toInt();
    return data;
}

// A library of two files, "report.txt" and "other.txt", with a collection holding only
// other.txt and a smart collection that lists only report.txt.
class ExportItemsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(root.isValid());
        library = std::make_unique<TempLibrary>(host, root.path() + "/lib");
        QStringList paths;
        for (const char* name : {"report.txt", "other.txt"}) {
            const QString path = root.path() + "/sources/" + name;
            // Each file holds its own name as content, so the two files differ.
            ASSERT_TRUE(WriteFile(path, name));
            paths << path;
        }
        RepositoryInfo info;
        info.context = &library->context;
        // Exactly two files must be imported; their ids are then found by their source paths.
        ASSERT_EQ(ImportFilesToRepository(paths, nullptr, info, true), 2);
        CTFiles lookup(&library->context);
        reportId = lookup.FindIDByPath(paths[0]);
        otherId = lookup.FindIDByPath(paths[1]);

        // Add gives only a truth value here, so the new collection's id is read back by selecting
        // it by name.
        ASSERT_TRUE(CTCollections(&library->database).Add("项目", CTCollections::kTopLevel));
        CTCollections collection(&library->database);
        ASSERT_TRUE(collection.SelectByName("项目") && collection.rowLoaded());
        collectionItem = ExportItem::CollectionItem(collection.id);
        AddFileToCollection(library->database, collection.id, otherId);

        CTSmartColl smart(&library->context);
        smart.Field[0] = 8; // Files.Name
        // One condition, on field 8 with condition 0 and the value "report": it matches report.txt
        // and not other.txt, as the cases below expect.
        smart.Condition[0] = 0;
        smart.Value[0] = QStringLiteral("report");
        smart.count = 1;
        ASSERT_TRUE(smart.Create(QStringLiteral("报告")));
        // In the tree, smart collections are addressed by kSmartCollectionBase plus their row id.
        smartItem = int(CollectionItemData::kSmartCollectionBase) + smart.id;
    }

    QTemporaryDir root;
    RecordingHost host{root.path() + "/data"};
    std::unique_ptr<TempLibrary> library;
    int reportId = 0;
    int otherId = 0;
    int collectionItem = 0;
    int smartItem = 0;
};

} // namespace

TEST_F(ExportItemsTest, ThePickersOfferEveryTreeItemAndPreselectTheGivenOne)
{
    // The root and the groups, the collection tree, the heading, the special and the smart
    // collections, the selected files.
    const QList<int> head = {0, 0x30001, 0x30002, 0x30004, 0x30003, 0x30005, 0x30006, 0x30007};
    const QList<int> tail = {0, 0x40001, 0x40002, 0x40003, smartItem, -1};
    // The plain collection sits between head and tail, at a position that is checked only through
    // contains().
    const QList<int> everyItem = head + QList<int>{collectionItem} + tail;
    for (int item : everyItem) {
        CExportFolderDlg folder(item, &library->context);
        CExportZipDlg zip(item, &library->context);
        for (ExportDlgBase* dialog :
             {static_cast<ExportDlgBase*>(&folder), static_cast<ExportDlgBase*>(&zip)}) {
            // Only the fixed start and end of the list are compared, since the collection tree
            // between them depends on the library's collections.
            const QList<int> listed = PickerData(dialog->picker());
            EXPECT_EQ(listed.mid(0, head.size()), head);
            EXPECT_EQ(listed.mid(listed.size() - tail.size()), tail);
            EXPECT_TRUE(listed.contains(collectionItem));
            // Two entries carry 0, the root and the heading, so for item 0 the current entry is
            // not checked.
            if (item != 0) {
                EXPECT_EQ(dialog->picker()->currentData().toInt(), item) << item;
            }
            // The output path is filled in first, so the OK state below depends only on the chosen
            // item.
            dialog->outputEdit()->setText(root.path() + "/out");
            // The root and the "分类" heading name nothing to export.
            EXPECT_EQ(dialog->okButton()->isEnabled(), item != 0) << item;
        }
    }
    CExportFolderDlg folder(smartItem, &library->context);
    EXPECT_EQ(folder.picker()->currentText().trimmed(), QStringLiteral("报告"));
    // -1 is the placeholder entry at the very end of the list; choosing it shows the prompt text.
    folder.picker()->setCurrentIndex(folder.picker()->findData(-1));
    EXPECT_EQ(folder.picker()->currentText(), QStringLiteral("请选择分类名称"));
}

TEST_F(ExportItemsTest, TheOutputLabelMarksItsAccessKeyInsteadOfShowingTheAmpersand)
{
    CExportZipDlg dialog(collectionItem, &library->context);
    QLabel* label = nullptr;
    for (QLabel* candidate : dialog.findChildren<QLabel*>()) {
        if (candidate->text() == QStringLiteral("&输出路径:"))
            label = candidate;
    }
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), dialog.outputEdit());
}

TEST_F(ExportItemsTest, AnExportHoldsExactlyTheFilesOfTheChosenItem)
{
    struct Case
    {
        int item;
        QStringList entries;
    };
    // The files come from FileIdsOfCollectionItem, so these cases fix what each tree item resolves
    // to: both files fall under the first type group, neither under the last, and both count as
    // last added.
    const Case cases[] = {
        {smartItem, {"report.txt"}},
        {collectionItem, {"other.txt"}},
        {int(CollectionItemData::kTypeGroupFirst), {"other.txt", "report.txt"}}, // "文档"
        {int(CollectionItemData::kTypeGroupLast), {}},                           // "其它"
        {int(CollectionItemData::kLastAdded), {"other.txt", "report.txt"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        CExportZipDlg dialog(c.item, &library->context);
        // A numbered archive per case keeps each case's output apart.
        const QString archive = root.path() + QStringLiteral("/out%1.zip").arg(++n);
        dialog.outputEdit()->setText(archive);
        // accept() only checks the input and fills SelectedItem and OutputPath; the export itself
        // is run by the test below.
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(dialog.SelectedItem, c.item);
        const ExportReport report = ExportSelectionToZip(
            library->context, FileIdsOfCollectionItem(&library->context, quint32(c.item)), dialog.OutputPath,
            {}, true);
        ASSERT_TRUE(report.ok) << report.error.toStdString();
        EXPECT_EQ(EntryNames(archive), c.entries) << c.item;
    }
}

TEST_F(ExportItemsTest, TheLibraryArchiveTakesTheCurrentItemsFilesAndKeepsTheOtherRows)
{
    CExportZipDlg dialog(smartItem, &library->context);
    // Library mode is switched on, yet the chosen smart collection still decides which files go
    // into the archive.
    dialog.setWholeLibrary(true);
    const QString archive = root.path() + "/library.zip";
    dialog.outputEdit()->setText(archive);
    dialog.accept();
    ASSERT_EQ(dialog.SelectedItem, smartItem);
    const ExportReport report = ExportLibraryFilesToZip(
        library->context, FileIdsOfCollectionItem(&library->context, quint32(smartItem)), dialog.OutputPath,
        root.path() + "/work", {});
    ASSERT_TRUE(report.ok) << report.error.toStdString();
    // Only report.txt is in the smart collection, so one file is exported; the archive holds it
    // under a folder, next to the library database.
    EXPECT_EQ(report.exported, 1);
    const QStringList names = EntryNames(archive);
    ASSERT_EQ(names.size(), 2);
    EXPECT_TRUE(names.contains("Projects.twk"));
    EXPECT_TRUE(names[0].endsWith("/report.txt") || names[1].endsWith("/report.txt"));

    // In the archive's database only the exported row names its entry; the other keeps its path.
    const QString copy = root.path() + "/copy.twk";
    // The database entry is written out to a file, so that it can be opened as a library of its
    // own.
    ASSERT_TRUE(WriteFile(copy, EntryData(archive, "Projects.twk")));
    CLibraryDatabase database;
    ASSERT_TRUE(database.Open(copy));
    // A copy of the context pointed at the archived database, so the row classes read the copy and
    // not the live library.
    LibraryContext context = library->context;
    context.database = &database;
    CTFiles row(&context);
    ASSERT_TRUE(row.SelectByID(otherId) && row.rowLoaded());
    // The row that was not exported still names its source file.
    EXPECT_EQ(row.Path, root.path() + "/sources/other.txt");
    CTFiles exported(&context);
    ASSERT_TRUE(exported.SelectByID(reportId) && exported.rowLoaded());
    // The exported row no longer names its source; its path now ends in the file name.
    EXPECT_NE(exported.Path, root.path() + "/sources/report.txt");
    EXPECT_TRUE(exported.Path.endsWith("report.txt"));
}
