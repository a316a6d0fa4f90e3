#include "SearchFixture.h"

#include "store/tables/CollectionItemData.h"

#include <gtest/gtest.h>

namespace {

using namespace CollectionItemData;

class ContentSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        contract =
            fixture.AddFile(QStringLiteral("contract.pdf"), {QStringLiteral("封面"), QStringLiteral("第二章"),
                                                             QStringLiteral("合同编号 Invoice 2026")});
        manual = fixture.AddFile(QStringLiteral("manual.pdf"),
                                 {QStringLiteral("Title page"), QStringLiteral("沛澜智慧文档管理的说明")});
        fixture.AddFile(QStringLiteral("lower.pdf"), {QStringLiteral("only an invoice in lower case")});
        // A compatibility ideograph (U+F900) and full-width letters, as some writers emit them.
        fixture.AddFile(QStringLiteral("compat.pdf"), {QStringLiteral("古\uF900文 ＰＤＦ")});
        fixture.AddFile(QStringLiteral("letter.docx"), {}, QByteArrayLiteral("PK Invoice 文档管理"));
        fixture.Execute(QStringLiteral("insert into Collections (idCollection, Name) values (7, 'Manuals')"));
        fixture.Execute(QStringLiteral("insert into Collections_has_Files values (7, %1)").arg(manual));
        ASSERT_TRUE(fixture.Open());
        // Opening the library is no search.
        fixture.searchHost.captions.clear();
        fixture.searchHost.maximums.clear();
    }

    SearchFixture fixture;
    int contract = 0;
    int manual = 0;
};

TEST_F(ContentSearchTest, ListsExactlyTheFilesWhosePagesHoldTheText)
{
    const quint32 manuals = 7 + kCollectionOffset;
    struct Case
    {
        int scope;
        QString text;
        QStringList names;
    } cases[] = {
        // A Latin word on the third page; case counts; a file that is no PDF never matches.
        {int(kAllFiles), QStringLiteral("Invoice"), {QStringLiteral("contract.pdf")}},
        // A Chinese word on the second page.
        {int(kAllFiles), QStringLiteral("文档管理"), {QStringLiteral("manual.pdf")}},
        // Compatibility forms on either side: the writer stores 文 as the Kangxi radical U+2F42 (and
        // 文档 above likewise), U+F900 typed finds its unified ideograph, full-width letters the
        // plain ones.
        {int(kAllFiles), QStringLiteral("古\u8C48文"), {QStringLiteral("compat.pdf")}},
        {int(kAllFiles), QStringLiteral("\uF900"), {QStringLiteral("compat.pdf")}},
        {int(kAllFiles), QStringLiteral("PDF"), {QStringLiteral("compat.pdf")}},
        {int(kAllFiles), QStringLiteral("不存在的词"), {}},
        // One collection: only its files are searched; -1 is the collection pane's item.
        {int(manuals), QStringLiteral("Invoice"), {}},
        {int(manuals), QStringLiteral("文档"), {QStringLiteral("manual.pdf")}},
        {-1, QStringLiteral("第二章"), {QStringLiteral("contract.pdf")}},
    };
    // The second round answers from the page texts kept by the first.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            bool cancelled = true;
            ASSERT_TRUE(fixture.RunSearch(c.scope, c.text, &cancelled)) << c.text.toStdString();
            EXPECT_FALSE(cancelled);
            EXPECT_EQ(fixture.Names(), c.names) << "round " << round << ": " << c.text.toStdString();
        }
    }
    EXPECT_EQ(fixture.searchHost.captions.value(0), QStringLiteral("搜索中..."));
    EXPECT_EQ(fixture.searchHost.maximums.value(0), 5);
}

TEST_F(ContentSearchTest, FoundFilesOutsideTheListsFilterShowTheirRows)
{
    // The list shows one collection; the search over every file finds a file outside it.
    fixture.view->SetSelectedCollectionItem(7 + kCollectionOffset);
    fixture.view->RefreshLibraryView();
    ASSERT_EQ(fixture.Names(), QStringList{QStringLiteral("manual.pdf")});
    ASSERT_TRUE(fixture.RunSearch(int(kAllFiles), QStringLiteral("Invoice")));
    EXPECT_EQ(fixture.Names(), QStringList{QStringLiteral("contract.pdf")});
    EXPECT_EQ(fixture.Model()->data(fixture.Model()->index(0, 0), FileListModel::IdFileRole).toInt(),
              contract);
    // The next refresh shows the filtered list again.
    fixture.view->RefreshLibraryView();
    EXPECT_EQ(fixture.Names(), QStringList{QStringLiteral("manual.pdf")});
}

TEST_F(ContentSearchTest, DatabaseErrorKeepsTheListAndSaysSo)
{
    const QStringList before = fixture.Names();
    ASSERT_EQ(before.size(), 5);
    fixture.Execute(QStringLiteral("drop table Collections_has_Files"));
    EXPECT_FALSE(
        ContentSearch(*fixture.view, fixture.searchHost, int(7 + kCollectionOffset), QStringLiteral("文档")));
    EXPECT_EQ(fixture.searchHost.messages.size(), 1);
    EXPECT_TRUE(fixture.searchHost.captions.isEmpty());
    EXPECT_EQ(fixture.Names(), before);
}

TEST(ContentSearchCancelTest, CancelStopsTheRunAndShowsTheMatchesFoundSoFar)
{
    SearchFixture fixture;
    constexpr int kFiles = 120;
    const QString first = fixture.dir.path() + QStringLiteral("/copy0.pdf");
    ASSERT_TRUE(WritePdf(first, {QStringLiteral("目录"), QStringLiteral("每一份都有这个词")}));
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("copy%1.pdf").arg(i);
        if (i > 0) {
            ASSERT_TRUE(QFile::copy(first, fixture.dir.path() + QLatin1Char('/') + name));
        }
        FixtureFile f;
        f.path = fixture.dir.path() + QLatin1Char('/') + name;
        f.name = name;
        fixture.Add(f);
    }
    ASSERT_TRUE(fixture.Open());
    // One worker, and Cancel as soon as the first file is searched.
    fixture.Search().Run().SetWorkerCount(1);
    fixture.Search().Run().SetPollInterval(5);
    fixture.searchHost.cancelAt = 1;
    bool cancelled = false;
    ASSERT_TRUE(fixture.RunSearch(int(kAllFiles), QStringLiteral("这个词"), &cancelled));
    EXPECT_TRUE(cancelled);
    const int found = fixture.Model()->rowCount();
    EXPECT_GE(found, 1);
    EXPECT_LT(found, kFiles);
    // Every row shown is a match among the files searched, in the library's order.
    const QStringList names = fixture.Names();
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], QStringLiteral("copy%1.pdf").arg(i));
}

} // namespace
