/*
 * Edits the descriptive properties of many files together. loadCommonValues fills each field with
 * the value every loaded file shares, and fills CommonTags with the tag set they all share, or
 * leaves them empty. A checkbox per field unlocks its edit. accept writes only the checked fields
 * into each file's row, replaces tags from CommonTags when Tags is checked, stores the row and
 * writes properties into the file. The files that kept their old properties are reported in one
 * message after the loop.
 */
#include "organise/MultipleProfileInformationDlg.h"

#include "organise/PropertyWriteBack.h"
#include "organise/TagsSelectionDlg.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/OrganiseEdits.h"
#include "store/tables/TFiles.h"
#include "store/tables/TTags.h"
#include "ui/DialogButtons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace {

// Indexed by Field, so the order must match the enum from Title to Comments.
const char* const kLabels[] = {
    QT_TRANSLATE_NOOP("CMultipleProfileInformationDlg", "标题:"),
    QT_TRANSLATE_NOOP("CMultipleProfileInformationDlg", "作者:"),
    QT_TRANSLATE_NOOP("CMultipleProfileInformationDlg", "主题:"),
    QT_TRANSLATE_NOOP("CMultipleProfileInformationDlg", "类别:"),
    QT_TRANSLATE_NOOP("CMultipleProfileInformationDlg", "标签:"),
    QT_TRANSLATE_NOOP("CMultipleProfileInformationDlg", "备注"),
};

// The row's text of a field and its fill flag; tags have neither.
std::pair<QString*, bool*> fieldOf(CTFiles& record, int field)
{
    // Tags returns null for both, so the per-field loops skip it and handle tags separately.
    switch (field) {
    case CMultipleProfileInformationDlg::Title:
        return {&record.Title, &record.fill.title};
    case CMultipleProfileInformationDlg::Author:
        return {&record.Author, &record.fill.author};
    case CMultipleProfileInformationDlg::Subject:
        return {&record.Subject, &record.fill.subject};
    case CMultipleProfileInformationDlg::Category:
        return {&record.Category, &record.fill.category};
    case CMultipleProfileInformationDlg::Comments:
        return {&record.Comments, &record.fill.comments};
    default:
        return {nullptr, nullptr};
    }
}

} // namespace

CMultipleProfileInformationDlg::CMultipleProfileInformationDlg(const QList<int>& fileIds,
                                                               LibraryContext& context, DialogSeams& seams,
                                                               QWidget* parent)
    : QDialog(parent), m_fileIds(fileIds), m_context(context), m_seams(seams)
{
    setWindowTitle(tr("编辑多个属性"));
    auto* layout = new QGridLayout(this);
    // Every edit starts disabled. Its checkbox toggles it, and for Tags also the Edit button.
    for (int field = 0; field < FieldCount; ++field) {
        m_checks[field] = new QCheckBox(tr(kLabels[field]), this);
        m_edits[field] = new QLineEdit(this);
        m_edits[field]->setEnabled(false);
        layout->addWidget(m_checks[field], field, 0);
        layout->addWidget(m_edits[field], field, 1);
        connect(m_checks[field], &QCheckBox::toggled, this, [this, field](bool on) {
            m_edits[field]->setEnabled(on);
            if (field == Tags)
                m_tagsButton->setEnabled(on);
        });
    }
    // The tags text can't be typed and changes only through editTags.
    m_edits[Tags]->setReadOnly(true);
    m_tagsButton = new QPushButton(tr("编辑"), this);
    m_tagsButton->setEnabled(false);
    layout->addWidget(m_tagsButton, Tags, 2);
    connect(m_tagsButton, &QPushButton::clicked, this, &CMultipleProfileInformationDlg::editTags);
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    layout->addWidget(buttons, FieldCount, 0, 1, 3);
    loadCommonValues();
}

void CMultipleProfileInformationDlg::loadCommonValues()
{
    std::array<QString, FieldCount> common;
    bool first = true;
    // Ids whose row doesn't load are skipped and don't count as the first file. Titles A, A, B
    // leave the title empty, while A, A keep A.
    for (int id : m_fileIds) {
        CTFiles record(&m_context);
        if (!record.SelectByID(id) || !record.rowLoaded())
            continue;
        for (int field = 0; field < FieldCount; ++field) {
            const QString* text = fieldOf(record, field).first;
            if (!text)
                continue;
            if (first)
                common[size_t(field)] = *text;
            else if (common[size_t(field)] != *text)
                common[size_t(field)].clear();
        }
        first = false;
    }
    CTTags tags(m_context.database);
    // Tags are compared as id sets. One difference empties CommonTags and stops the loop early.
    for (int i = 0; i < m_fileIds.size(); ++i) {
        if (i == 0) {
            tags.LoadFileTags(CommonTags, m_fileIds[i]);
            continue;
        }
        if (CommonTags.IsEmpty())
            break;
        CIDData other;
        tags.LoadFileTags(other, m_fileIds[i]);
        if (!CommonTags.SameIDs(other))
            CommonTags.Clear();
    }
    for (int field = 0; field < FieldCount; ++field)
        m_edits[field]->setText(common[size_t(field)]);
    m_edits[Tags]->setText(CommonTags.JoinNames());
}

void CMultipleProfileInformationDlg::editTags()
{
    // The selection dialog works on CommonTags through its pointer, and its result isn't read.
    CTagsSelectionDlg dialog(&CommonTags, m_context, m_seams, this);
    // Also after Cancel: tags deleted meanwhile have left the set.
    m_seams.user->run(dialog);
    m_edits[Tags]->setText(CommonTags.JoinNames());
}

void CMultipleProfileInformationDlg::accept()
{
    bool anyChecked = false;
    for (QCheckBox* box : m_checks)
        anyChecked = anyChecked || box->isChecked();
    // With no field checked, nothing is stored and no file is reported as changed.
    if (!anyChecked) {
        QDialog::accept();
        return;
    }
    QStringList notWritten;
    for (int id : m_fileIds) {
        CTFiles record(&m_context);
        if (!record.SelectByID(id) || !record.rowLoaded())
            continue;
        for (int field = 0; field < FieldCount; ++field) {
            const auto [text, flag] = fieldOf(record, field);
            if (!text)
                continue;
            const bool checked = m_checks[field]->isChecked();
            // A checked empty edit stores an empty text, and its flag makes WriteEditedProperties
            // clear that property. An unchecked field keeps its text with the flag false.
            if (checked)
                *text = m_edits[field]->text();
            *flag = checked;
        }
        record.fill.tags = m_checks[Tags]->isChecked();
        if (record.fill.tags) {
            // Every file's tag links are replaced by the same CommonTags set, and the row's tag
            // text follows.
            ReplaceFileTags(m_context.database, id, CommonTags.ids);
            record.Tags = CommonTags.JoinNames();
        }
        record.Update();
        // Runs after Update, so the row stays stored even when the file write fails.
        WriteEditedProperties(m_context, record, notWritten);
        m_seams.fileChanged(id);
    }
    TellPropertiesNotWritten(m_seams, notWritten);
    QDialog::accept();
}
