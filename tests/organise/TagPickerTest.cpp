// The tag picker that the import and watched-folder dialogs get: the library's tag selection
// dialog, whose choice reaches the files an import adds.

#include "DialogTestSupport.h"

#include "organise/TagsSelectionDlg.h"
#include "transfer/ImportDialogs.h"
#include "transfer/watchedfolders/WatchedFolderDialogs.h"

#include "store/intake/AddFileOptions.h"
#include "store/intake/RepositoryImport.h"
#include "store/tables/RepositoryInfo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

using namespace OrganiseTest;

namespace {

// Fixture with two stored tags and a runner that plays the picker: it records what the picker
// shows as chosen, then either cancels or moves the names in pick across and presses OK.
class TagPickerTest : public Library
{
protected:
    void SetUp() override
    {
        Library::SetUp();
        addTag("报告");
        addTag("合同");
        // The user moves the tags named in `pick` to the chosen list and presses OK.
        runner = [this](QDialog& dialog) {
            auto* picker = qobject_cast<CTagsSelectionDlg*>(&dialog);
            // Any other dialog is rejected.
            if (!picker)
                return int(QDialog::Rejected);
            // shownChosen holds the chosen list as it is first shown, before any move.
            shownChosen.clear();
            for (int row = 0; row < picker->chosen()->count(); ++row)
                shownChosen << picker->chosen()->item(row)->text();
            if (cancel)
                return int(QDialog::Rejected);
            for (int row = 0; row < picker->available()->count(); ++row)
                picker->available()->item(row)->setSelected(
                    pick.contains(picker->available()->item(row)->text()));
            picker->moveToChosen();
            picker->accept();
            // The picker's own result after accept, which is Accepted.
            return picker->result();
        };
    }

    // Each call builds a new picker from the context and a shared copy of the seams.
    TagPicker picker() { return TagsSelectionPicker(context, std::make_shared<DialogSeams>(seams)); }

    QStringList pick;
    bool cancel = false;
    QStringList shownChosen;
};

TEST_F(TagPickerTest, ImportPropertiesGiveThePickedTagsToTheAddedFiles)
{
    AddFileOptions options;
    CIDData tags;
    CEditFilePropertiesDlg properties(&options, &tags);
    properties.pickTags = picker();
    // The tags field only counts while its box is checked.
    properties.useBox(CEditFilePropertiesDlg::Tags)->setChecked(true);
    pick = QStringList{"合同"};
    properties.editTags();
    // The picked tag appears in the properties text field and, after OK, in the options handed to
    // the import.
    EXPECT_EQ(properties.textEdit(CEditFilePropertiesDlg::Tags)->text(), "合同");
    properties.accept();
    ASSERT_TRUE(options.texts.given.tags);
    EXPECT_EQ(options.texts.tags, "合同");

    const QString source = path("合同草案.txt");
    ASSERT_TRUE(writeFile(source, "text"));
    RepositoryInfo info;
    info.context = &context;
    // Importing one file with these options links the new file record to the picked tag.
    ASSERT_EQ(ImportFilesToRepository({source}, &options, info, true), 1);
    CTFiles record(&context);
    const int id = record.FindIDByPath(source);
    ASSERT_GT(id, 0);
    EXPECT_EQ(tagsOf(id), QStringList{"合同"});
}

TEST_F(TagPickerTest, WatchedFolderSettingsShowTheirTagsChosenAndTakeTheNewChoice)
{
    // Settings built with -1 start without tags, so the first picker shows nothing chosen.
    CWatchedFolderSettingsDlg settings(-1, &context);
    settings.pickTags = picker();
    settings.useBox(CWatchedFolderSettingsDlg::Tags)->setChecked(true);
    pick = QStringList{"报告"};
    settings.editTags();
    EXPECT_TRUE(shownChosen.isEmpty());
    EXPECT_EQ(settings.tags().names, QStringList{"报告"});

    // Picked again: what it holds is shown chosen, and a cancel keeps it.
    cancel = true;
    pick = QStringList{"合同"};
    settings.editTags();
    EXPECT_EQ(shownChosen, QStringList{"报告"});
    EXPECT_EQ(settings.tags().names, QStringList{"报告"});
}

} // namespace
