/*
 * Drives the tag manager, the add-tag dialogs, the edit dialog and the tag selection picker
 * against a test library, scripting each nested dialog through the fixture's runner callback.
 * answerNew and answerEdit set runner so that the next dialog a handler opens is filled in and
 * accepted, and selectOnly, listed and selected set and read the list widgets. Checks compare
 * widget state during a dialog with tagNames() and the file links afterwards, which shows which
 * changes wait for OK and which are stored at once. Parameterised suites go through the name rules
 * of New and Edit case by case.
 */
#include "organise/AddMultipleTagsDlg.h"
#include "organise/AddTagsDlg.h"
#include "organise/ManageTagsDlg.h"
#include "organise/TagsEditTagDlg.h"
#include "organise/TagsSelectionDlg.h"
#include "store/schema/LibrarySchema.h"
#include "transfer/TagListFile.h"

#include "DialogTestSupport.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace {

using OrganiseTest::Library;

// Texts of every item in list order, selected or not.
QStringList listed(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Texts of the selected items only, in list order; empty when nothing is selected.
QStringList selected(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected())
            names << list->item(i)->text();
    }
    return names;
}

// Fixture that adds runner scripts on top of Library: runner answers whichever dialog a handler
// shows next, and its return value stands for that dialog's result.
class TagDialogs : public Library
{
protected:
    // New answers the single-name dialog with text, or (multiple) asks for several lines.
    void answerNew(const QString& text, bool multiple = false)
    {
        // The lambda captures text and multiple by value, so the caller's strings may go out of
        // scope before the dialog appears. With multiple, the single-name dialog only calls
        // addMultiple; the text itself is entered in the second branch, which handles a
        // CAddMultipleTagsDlg.
        runner = [text, multiple](QDialog& dialog) {
            if (auto* single = qobject_cast<CAddTagsDlg*>(&dialog)) {
                if (multiple) {
                    single->addMultiple();
                } else {
                    single->edit()->setText(text);
                    single->accept();
                }
                return int(QDialog::Accepted);
            }
            // Every dialog that is not the single-name one is answered as the several-lines
            // dialog, with the whole text as its lines.
            auto* several = qobject_cast<CAddMultipleTagsDlg*>(&dialog);
            several->edit()->setPlainText(text);
            several->accept();
            return int(QDialog::Accepted);
        };
    }
    void answerEdit(const QString& text)
    {
        // Answers only the edit dialog: the new name is typed and OK is pressed.
        runner = [text](QDialog& dialog) {
            auto* edit = qobject_cast<CTagsEditTagDlg*>(&dialog);
            edit->edit()->setText(text);
            edit->accept();
            return int(QDialog::Accepted);
        };
    }
    // Leaves exactly the items whose text is in names selected; names not in the list are ignored,
    // and duplicates in names change nothing.
    void selectOnly(QListWidget* list, const QStringList& names)
    {
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(names.contains(list->item(i)->text()));
    }
};

// One New case: the typed text, whether it goes through the several-lines dialog, and the names
// expected to be selected and then stored.
struct CandidateCase
{
    const char* name;
    QString typed;
    bool multiple;
    QStringList added;
};

class NewTagCandidates : public TagDialogs, public testing::WithParamInterface<CandidateCase>
{};

// New keeps names as typed, skips blank and listed ones (letter case aside) and stores only at OK.
TEST_P(NewTagCandidates, AddOnlyUsableNames)
{
    // A tag already stored, so the cases can test the duplicate rule against it regardless of
    // letter case.
    addTag(QStringLiteral("Listed"));
    CManageTagsDlg dialog(context, seams);
    answerNew(GetParam().typed, GetParam().multiple);
    dialog.onNew();
    QStringList expected = GetParam().added;
    // Right after New the added names are the selected items; both sides are sorted because the
    // list follows the order of names, not of input.
    EXPECT_EQ(selected(dialog.list()), [&] {
        QStringList sorted = expected;
        sorted.sort();
        return sorted;
    }());
    // Before OK the store still holds only the original tag.
    EXPECT_EQ(tagNames(), QStringList{QStringLiteral("Listed")});
    dialog.accept();
    // After OK the store holds the original tag plus the added names. For SeveralLines that is
    // Listed, x, y and z: the empty line, "listed" and "X" (a case duplicate of x) are dropped.
    expected << QStringLiteral("Listed");
    expected.sort();
    QStringList stored = tagNames();
    stored.sort();
    EXPECT_EQ(stored, expected);
}

// Blanks inside a name or at its ends are kept; blank-only and empty input add nothing; LISTED
// matches Listed, so it is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewTagCandidates,
    testing::Values(CandidateCase{"BlankInside", QStringLiteral("a b"), false, {QStringLiteral("a b")}},
                    CandidateCase{"OnlyBlanks", QStringLiteral("   "), false, {}},
                    CandidateCase{"Empty", QString(), false, {}},
                    CandidateCase{"ListedOtherCase", QStringLiteral("LISTED"), false, {}},
                    CandidateCase{"BlanksAtEndsKept", QStringLiteral(" x "), false, {QStringLiteral(" x ")}},
                    CandidateCase{"SeveralLines",
                                  QStringLiteral("x\ny\n\nz\nlisted\nX"),
                                  true,
                                  {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}}),
    [](const testing::TestParamInfo<CandidateCase>& info) { return std::string(info.param.name); });

// LastNewText keeps the several-lines text with CR LF between lines, as input "a\nb" becoming
// "a\r\nb" shows; a later cancelled New leaves it as it was.
TEST_F(TagDialogs, LastNewTextIsWhatNewProduced)
{
    CManageTagsDlg dialog(context, seams);
    answerNew(QStringLiteral("a\nb"), true);
    dialog.onNew();
    EXPECT_EQ(dialog.LastNewText, QStringLiteral("a\r\nb"));
    runner = nullptr; // cancelled: nothing changes
    dialog.onNew();
    EXPECT_EQ(dialog.LastNewText, QStringLiteral("a\r\nb"));
}

// One Edit case: the new text, the sorted tag names stored after OK, and whether a message refuses
// the edit.
struct EditCase
{
    const char* name;
    QString text;
    QStringList stored;
    bool refused;
};

class EditTag : public TagDialogs, public testing::WithParamInterface<EditCase>
{};

// Edit applies the tests of New; a stored tag keeps its id and its links.
TEST_P(EditTag, RenamesAtOk)
{
    // Tag is linked to a file so the test can check that the link survives a rename under the same
    // id.
    const int tag = addTag(QStringLiteral("Tag"));
    addTag(QStringLiteral("Other"));
    const int file = addFile(path(QStringLiteral("f.txt")));
    AddTagToFile(m_database, file, tag);
    CManageTagsDlg dialog(context, seams);
    selectOnly(dialog.list(), {QStringLiteral("Tag")});
    answerEdit(GetParam().text);
    dialog.onEdit();
    // A refused edit shows exactly one message, an accepted one none.
    EXPECT_EQ(messages.size(), GetParam().refused ? 1 : 0);
    dialog.accept();
    QStringList stored = tagNames();
    stored.sort();
    EXPECT_EQ(stored, GetParam().stored);
    CIDData links;
    CTTags(&m_database).LoadFileTags(links, file);
    // The file still links only to the original id, whether the edit was accepted or refused.
    EXPECT_EQ(links.ids, QList<int>{tag});
}

// Changing only the letter case of the tag itself is allowed; blank text and a case-insensitive
// clash with Other are refused and leave both names as they were.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditTag,
    testing::Values(
        EditCase{
            "LetterCaseOnly", QStringLiteral("tag"), {QStringLiteral("Other"), QStringLiteral("tag")}, false},
        EditCase{"NewName", QStringLiteral("New"), {QStringLiteral("New"), QStringLiteral("Other")}, false},
        EditCase{"Blank", QStringLiteral("  "), {QStringLiteral("Other"), QStringLiteral("Tag")}, true},
        EditCase{
            "Duplicate", QStringLiteral("OTHER"), {QStringLiteral("Other"), QStringLiteral("Tag")}, true}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Delete goes by id, at once, with the tag's links; Cancel does not bring it back.
TEST_F(TagDialogs, DeleteByIdWithLinksAndSelectsTheNextItem)
{
    // Ten tags t0 to t9, so that a middle block and then the last two can be deleted.
    QList<int> ids;
    for (const char* name : {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9"})
        ids << addTag(QString::fromLatin1(name));
    const int file = addFile(path(QStringLiteral("f.txt")));
    // t3 and t7 are linked; deleting t3 must drop its link while the link to t7 stays.
    AddTagToFile(m_database, file, ids[3]);
    AddTagToFile(m_database, file, ids[7]);
    CManageTagsDlg dialog(context, seams);
    // The item's text is not what is deleted: a renamed item still deletes its own tag.
    selectOnly(dialog.list(), {QStringLiteral("t3"), QStringLiteral("t4"), QStringLiteral("t5")});
    // Answering No to the question leaves all ten tags.
    answer = IStoreHost::No;
    dialog.onDelete();
    EXPECT_EQ(tagNames().size(), 10);
    answer = IStoreHost::Yes;
    // With Yes the selected t3, t4 and t5 are deleted from the store at once; questions.value(1)
    // is the second question asked, the one for this delete.
    dialog.onDelete();
    EXPECT_EQ(questions.value(1), QStringLiteral("您确定要删除此标签吗？"));
    // The item after the removed block, t6, becomes the selection.
    EXPECT_EQ(selected(dialog.list()), QStringList{QStringLiteral("t6")});
    EXPECT_EQ(tagsOf(file), QStringList{QStringLiteral("t7")});
    dialog.reject();
    EXPECT_FALSE(tagNames().contains(QStringLiteral("t4")));

    CManageTagsDlg again(context, seams);
    // Deleting the last two items leaves no item after them, so the one before them, t7, is
    // selected.
    selectOnly(again.list(), {QStringLiteral("t8"), QStringLiteral("t9")});
    again.onDelete();
    EXPECT_EQ(selected(again.list()), QStringList{QStringLiteral("t7")});
}

// A name added by New lives only in the dialog until OK, so reject leaves the store empty.
TEST_F(TagDialogs, CancelAfterNewStoresNothing)
{
    CManageTagsDlg dialog(context, seams);
    answerNew(QStringLiteral("fresh"));
    dialog.onNew();
    dialog.reject();
    EXPECT_TRUE(tagNames().isEmpty());
}

TEST_F(TagDialogs, ImportAddsNewLinesAndExportWritesTheList)
{
    // abc is already stored, so ABC in the file counts as a duplicate.
    addTag(QStringLiteral("abc"));
    chosenFile = path(QStringLiteral("in.csv"));
    // The file has CR LF lines, an empty and a blank-only line, and GBK bytes for the Han name the
    // list then shows; only ab and that name are added.
    ASSERT_TRUE(OrganiseTest::writeFile(chosenFile, QByteArray("ab\r\nABC\r\n\r\n  \r\n\xB1\xEA\xC7\xA9")));
    CManageTagsDlg dialog(context, seams);
    dialog.onImport();
    // Imported names join the list in the order of names, and none of them is selected.
    EXPECT_EQ(listed(dialog.list()),
              (QStringList{QStringLiteral("ab"), QStringLiteral("abc"), QStringLiteral("标签")}));
    EXPECT_TRUE(selected(dialog.list()).isEmpty());

    chosenFile = path(QStringLiteral("out.csv"));
    dialog.onExport();
    // Export writes every listed name, the unsaved imported ones included, GBK-encoded with CR LF
    // between names and none after the last.
    EXPECT_EQ(OrganiseTest::readFile(chosenFile), QByteArray("ab\r\nabc\r\n\xB1\xEA\xC7\xA9"));
    dialog.accept();
    // OK stores the two imported names beside abc.
    EXPECT_EQ(tagNames().size(), 3);

    // Import from a file in a folder that does not exist fails with one message.
    chosenFile = path(QStringLiteral("missing/x.csv"));
    CManageTagsDlg failing(context, seams);
    failing.onImport();
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(TagDialogs, ExportOfAnEmptyListWritesAnEmptyFile)
{
    // With no tags at all, Export still creates the file, with zero bytes.
    CManageTagsDlg dialog(context, seams);
    chosenFile = path(QStringLiteral("empty.csv"));
    dialog.onExport();
    EXPECT_TRUE(QFile::exists(chosenFile));
    EXPECT_TRUE(OrganiseTest::readFile(chosenFile).isEmpty());
}

TEST_F(TagDialogs, SelectionStartsWithTheGivenIdsAndReturnsLastItemFirst)
{
    QList<int> ids;
    for (const char* name : {"a", "b", "c", "d", "e"})
        ids << addTag(QString::fromLatin1(name));
    CIDData selection;
    // b and e start on the chosen side and the other three stay available, each list in the order
    // of names.
    selection.Add(ids[1], QStringLiteral("b"));
    selection.Add(ids[4], QStringLiteral("e"));
    CTagsSelectionDlg dialog(&selection, context, seams);
    EXPECT_EQ(listed(dialog.chosen()), (QStringList{QStringLiteral("b"), QStringLiteral("e")}));
    EXPECT_EQ(listed(dialog.available()),
              (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));

    selectOnly(dialog.available(), {QStringLiteral("c")});
    // Moving c selects it in the chosen list and selects d, the item after it, in the available
    // list.
    dialog.moveToChosen();
    EXPECT_EQ(selected(dialog.chosen()), QStringList{QStringLiteral("c")});
    EXPECT_EQ(selected(dialog.available()), QStringList{QStringLiteral("d")});
    dialog.accept();
    // accept() writes the chosen names and ids back last item first: the chosen list b, c, e gives
    // e, c, b.
    EXPECT_EQ(selection.names, (QStringList{QStringLiteral("e"), QStringLiteral("c"), QStringLiteral("b")}));
    EXPECT_EQ(selection.ids, (QList<int>{ids[4], ids[2], ids[1]}));
    // Picking changes no stored tags.
    EXPECT_EQ(tagNames().size(), 5);
}

// Both lists keep the order of names (digits, Latin, then Han by pinyin), also for a new tag.
TEST_F(TagDialogs, TheListsShowTagsInTheOrderOfNames)
{
    // Added out of order, so both lists have to sort them.
    for (const char* name : {"朋友", "生活", "个人", "2008", "娱乐"})
        addTag(QString::fromUtf8(name));
    const QStringList ordered{"2008", "个人", "朋友", "生活", "娱乐"};
    CIDData none;
    CTagsSelectionDlg picker(&none, context, seams);
    EXPECT_EQ(listed(picker.available()), ordered);
    CManageTagsDlg dialog(context, seams);
    EXPECT_EQ(listed(dialog.list()), ordered);
    // A new tag is placed at its sorted position, not appended.
    answerNew(QStringLiteral("家庭"));
    dialog.onNew();
    EXPECT_EQ(listed(dialog.list()), (QStringList{"2008", "个人", "家庭", "朋友", "生活", "娱乐"}));
}

// "管理标签" inside the picker: a deleted chosen tag leaves both lists, new names are selected.
TEST_F(TagDialogs, ManagingTagsFromThePickerReloadsBothLists)
{
    const int a = addTag(QStringLiteral("a"));
    addTag(QStringLiteral("b"));
    CIDData selection;
    selection.Add(a, QStringLiteral("a"));
    CTagsSelectionDlg dialog(&selection, context, seams);
    // The manager that onManageTags shows deletes a and then adds "new" through the nested
    // single-name dialog; the same runner answers both dialogs.
    runner = [this](QDialog& shown) {
        if (auto* single = qobject_cast<CAddTagsDlg*>(&shown)) {
            single->edit()->setText(QStringLiteral("new"));
            single->accept();
            return int(QDialog::Accepted);
        }
        auto* manage = qobject_cast<CManageTagsDlg*>(&shown);
        selectOnly(manage->list(), {QStringLiteral("a")});
        manage->onDelete();
        manage->onNew();
        manage->accept();
        return int(QDialog::Accepted);
    };
    dialog.onManageTags();
    // a was chosen; once deleted it is neither chosen nor back among the available tags.
    EXPECT_TRUE(listed(dialog.chosen()).isEmpty());
    EXPECT_EQ(listed(dialog.available()), (QStringList{QStringLiteral("b"), QStringLiteral("new")}));
    // The tag added in the manager comes back selected in the available list.
    EXPECT_EQ(selected(dialog.available()), QStringList{QStringLiteral("new")});
}

// A deletion stands at once, also when "管理标签" is then cancelled: the deleted tags leave both
// lists and the selection, whether the picker then ends with OK or with Cancel.
TEST_F(TagDialogs, TagsDeletedInACancelledManagerLeaveThePicker)
{
    addTag(QStringLiteral("c"));
    // The manager deletes a and b and is then cancelled.
    runner = [this](QDialog& shown) {
        auto* manage = qobject_cast<CManageTagsDlg*>(&shown);
        selectOnly(manage->list(), {QStringLiteral("a"), QStringLiteral("b")});
        manage->onDelete();
        manage->reject();
        return int(QDialog::Rejected);
    };
    // One round ends the picker with OK, the other with Cancel; a and b are added again each round
    // because the round before deleted them.
    for (bool ok : {true, false}) {
        const int a = addTag(QStringLiteral("a"));
        addTag(QStringLiteral("b"));
        CIDData selection;
        selection.Add(a, QStringLiteral("a"));
        CTagsSelectionDlg dialog(&selection, context, seams);
        dialog.onManageTags();
        EXPECT_TRUE(listed(dialog.chosen()).isEmpty());
        EXPECT_EQ(listed(dialog.available()), QStringList{QStringLiteral("c")});
        if (ok)
            dialog.accept();
        else
            dialog.reject();
        // In both rounds the caller's selection ends with no ids at all.
        EXPECT_TRUE(selection.ids.isEmpty()) << (ok ? "OK" : "Cancel");
    }
}

} // namespace
