/*
 * Builds a form with four text fields plus a hidden fast-web-view box, version box and edit
 * button, and moves data between the form and a PdfInfoRecord that the panel does not own.
 * ShowProperties copies the record into the controls and must run before CollectProperties.
 * CollectProperties copies everything back, but only when one of the four texts has changed. At
 * that point the hidden check box and version box write back what ShowProperties put into them:
 * the version stays the same, and the flag is stored as 0 or 1.
 */
#include "pdf/dialogs/PDFPropertiesFrame.h"

#include "pdf/binding/PdfInfoRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString versionText(int minorVersion)
{
    // For example, 4 gives "PDF Version 1.4"; the same text is used for any version that
    // selectVersion inserts.
    return QStringLiteral("PDF Version 1.%1").arg(minorVersion);
}

QLineEdit* addEdit(QFormLayout* form, const QString& label, const char* name)
{
    auto* edit = new QLineEdit;
    // The object name lets the field be found by name, for example with findChild.
    edit->setObjectName(QLatin1String(name));
    form->addRow(label, edit);
    return edit;
}

} // namespace

CPDFPropertiesFrame::CPDFPropertiesFrame(PdfInfoRecord* record, QWidget* parent)
    : QWidget(parent), record(record)
{
    auto* group = new QGroupBox(tr("PDF 属性"));
    auto* form = new QFormLayout(group);
    titleEdit = addEdit(form, tr("标题:"), "title");
    authorEdit = addEdit(form, tr("作者:"), "author");
    subjectEdit = addEdit(form, tr("主题:"), "subject");
    keywordsEdit = addEdit(form, tr("标签:"), "keywords");

    fastWebViewBox = new QCheckBox(tr("快速网页视图"));
    fastWebViewBox->setObjectName(QStringLiteral("fastWebView"));
    fastWebViewBox->setVisible(false);
    form->addRow(fastWebViewBox);

    versionBox = new QComboBox;
    versionBox->setObjectName(QStringLiteral("version"));
    // Four items, 1.3 to 1.6, in ascending order, each holding its minor number as data;
    // selectVersion's insertion relies on this order.
    for (int minor = 3; minor <= 6; ++minor)
        versionBox->addItem(versionText(minor), minor);
    versionBox->setVisible(false);
    form->addRow(versionBox);

    auto* editButton = new QPushButton(tr("编辑"));
    editButton->setVisible(false);
    form->addRow(editButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
}

void CPDFPropertiesFrame::ShowProperties()
{
    titleEdit->setText(record->Title);
    authorEdit->setText(record->Author);
    subjectEdit->setText(record->Subject);
    keywordsEdit->setText(record->Keywords);
    fastWebViewBox->setChecked(record->FastWebView != 0);
    selectVersion(record->MinorVersion);
    versionBox->setEnabled(false);
}

// A version outside the listed ones gets its own item, in order, so the box never shows another.
void CPDFPropertiesFrame::selectVersion(int minorVersion)
{
    // findData matches the minor number held as data, not the visible text.
    int index = versionBox->findData(minorVersion);
    if (index < 0) {
        index = 0;
        // Stops at the first item with a larger number, so the list stays ascending: 7 goes in at
        // index 4 after 1.6, and 2 goes in at index 0.
        while (index < versionBox->count() && versionBox->itemData(index).toInt() < minorVersion)
            ++index;
        versionBox->insertItem(index, versionText(minorVersion), minorVersion);
    }
    versionBox->setCurrentIndex(index);
}

bool CPDFPropertiesFrame::CollectProperties()
{
    const QString title = titleEdit->text();
    const QString author = authorEdit->text();
    const QString subject = subjectEdit->text();
    const QString keywords = keywordsEdit->text();
    // If none of the four texts changed, nothing is written, not even the flag or the version.
    if (title == record->Title && author == record->Author && subject == record->Subject &&
        keywords == record->Keywords)
        return false;
    record->Title = title;
    record->Author = author;
    record->Subject = subject;
    record->Keywords = keywords;
    record->FastWebView = fastWebViewBox->isChecked() ? 1 : 0;
    // currentIndex is -1 only for an empty box, and then MinorVersion keeps its old value.
    if (versionBox->currentIndex() >= 0)
        record->MinorVersion = versionBox->currentData().toInt();
    return true;
}
