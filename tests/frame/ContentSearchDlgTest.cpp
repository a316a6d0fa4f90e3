/*
 * Tests the content search dialog and the command that shows it, over a SearchFixture that opens a
 * document store. The first test drives the dialog's scope combo and text edit through cases and
 * checks when its Find button is enabled. It also checks that accept() leaves the dialog rejected
 * while that button is grey. The second test replaces the host's dialog run with a hook that fills
 * in and accepts the dialog, then runs RunContentSearchCommand and waits for the searcher's
 * finished signal. Later runs cover a cancelled dialog and a missing view.
 */
#include "SearchFixture.h"

#include "app/ContentSearchCommand.h"
#include "frame/CollectionsComboBox.h"
#include "frame/ContentSearchDlg.h"

#include "store/tables/CollectionItemData.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Scans the combo's items in order and returns the index of the first whose item data equals data,
// or -1 when no item carries it.
int IndexOfData(const CCollectionsComboBox& combo, int data)
{
    for (int i = 0; i < combo.count(); ++i) {
        if (combo.itemDataAt(i) == data)
            return i;
    }
    return -1;
}

TEST(ContentSearchDlgTest, FindNeedsATextAndAnItemWithData)
{
    SearchFixture fixture;
    ASSERT_TRUE(fixture.Open());
    CContentSearchDlg dialog(fixture.doc->Context());
    CCollectionsComboBox& combo = *dialog.ScopeCombo();
    // The prompt item is chosen at first.
    EXPECT_EQ(combo.itemDataAt(combo.currentIndex()), -1);
    // Each case picks an item by its data and types a text. Find is enabled only with a non-empty
    // text and an item whose data is not 0; the prompt item (-1) counts as a usable scope.
    struct Case
    {
        int itemData;
        const char* text;
        bool enabled;
    } cases[] = {
        {-1, "", false},
        {-1, "合同", true},
        {0, "合同", false}, // "默认库" carries no data
        {int(CollectionItemData::kAllFiles), "合同", true},
        {int(CollectionItemData::kAllFiles), "", false},
    };
    // Cases run in order on one dialog, so each starts from the previous case's state; the last
    // case leaves Find disabled.
    for (const Case& c : cases) {
        combo.setCurrentIndex(IndexOfData(combo, c.itemData));
        dialog.TextEdit()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(dialog.FindButton()->isEnabled(), c.enabled) << c.itemData << " " << c.text;
    }
    // Enter while "查找" is grey does not close the dialog.
    dialog.accept();
    // The last case left an empty text, so accept() must not turn the result into Accepted.
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
}

TEST(ContentSearchDlgTest, TheCommandSearchesWithTheChosenScopeAndText)
{
    SearchFixture fixture;
    fixture.AddFile(QStringLiteral("a.pdf"), {QStringLiteral("第一章"), QStringLiteral("年度报告")});
    fixture.AddFile(QStringLiteral("b.pdf"), {QStringLiteral("季度报告")});
    ASSERT_TRUE(fixture.Open());
    // The spy is made before the command runs, so a finished signal emitted early is still
    // counted.
    QSignalSpy done(&fixture.Search(), &ContentSearcher::finished);
    // Stands in for the dialog's modal run. It types the text and accepts, then checks that
    // accepting copied the untouched prompt scope (-1) and the text into SearchScope and
    // SearchText. Returning result() hands Accepted back to the command.
    fixture.searchHost.user.onRun = [](QDialog& run) {
        auto& dialog = static_cast<CContentSearchDlg&>(run);
        dialog.TextEdit()->setText(QStringLiteral("年度"));
        dialog.accept();
        EXPECT_EQ(dialog.SearchScope, -1);
        EXPECT_EQ(dialog.SearchText, QStringLiteral("年度"));
        return dialog.result();
    };
    const bool started = RunContentSearchCommand(fixture.view, fixture.searchHost, nullptr);
    ASSERT_TRUE(started);
    // Waits up to 60 s. Only a.pdf holds "年度" in its text; b.pdf's "季度报告" does not.
    ASSERT_TRUE(done.wait(60000));
    EXPECT_EQ(fixture.Names(), QStringList{QStringLiteral("a.pdf")});
    // A dialog left with Cancel searches nothing; without a library window nothing opens.
    fixture.searchHost.user.onRun = [](QDialog&) { return int(QDialog::Rejected); };
    EXPECT_FALSE(RunContentSearchCommand(fixture.view, fixture.searchHost, nullptr));
    fixture.searchHost.user.onRun = [](QDialog&) { return int(QDialog::Accepted); };
    // runs counts dialog runs. An unchanged count after a null view shows the command gives up
    // before showing any dialog.
    const int runs = fixture.searchHost.user.runs;
    EXPECT_FALSE(RunContentSearchCommand(nullptr, fixture.searchHost, nullptr));
    EXPECT_EQ(fixture.searchHost.user.runs, runs);
}

} // namespace
