// The document properties dialog over real files, read back with qpdf's JSON.
#include "pdf/dialogs/DocumentPropertiesDlg.h"
#include "PdfViewFixtures.h"
#include "Platform/pdf/PdfComponent.h"
#include "ScriptedUserInteraction.h"
#include "pdf/dialogs/DocPropertiesPages.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// Whole content of the file, or an empty array when it cannot be opened.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The objects of the file as qpdf's JSON has them, and the trailer's Info dictionary.
struct QpdfJson
{
    // The object map from qpdf's JSON, keyed "obj:" plus a reference, beside a "trailer" key.
    QJsonObject objects;
    // The value dictionary of one object by its reference text; an unknown reference gives an
    // empty object.
    QJsonObject object(const QString& ref) const
    {
        return objects.value(QStringLiteral("obj:") + ref)
            .toObject()
            .value(QStringLiteral("value"))
            .toObject();
    }
    // Follows the trailer's /Info reference to the document information dictionary.
    QJsonObject info() const
    {
        const QJsonObject trailer =
            objects.value(QStringLiteral("trailer")).toObject().value(QStringLiteral("value")).toObject();
        return object(trailer.value(QStringLiteral("/Info")).toString());
    }
    // The same path through /Root, which leads to the catalog holding /OpenAction.
    QJsonObject catalog() const
    {
        const QJsonObject trailer =
            objects.value(QStringLiteral("trailer")).toObject().value(QStringLiteral("value")).toObject();
        return object(trailer.value(QStringLiteral("/Root")).toString());
    }
};

QpdfJson readJson(const QString& path)
{
    QProcess qpdf;
    // With --json-key=qpdf the output has only the qpdf key, an array whose second element holds
    // the objects.
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=qpdf"), path});
    qpdf.waitForFinished(30000);
    const QJsonArray top =
        QJsonDocument::fromJson(qpdf.readAllStandardOutput()).object().value("qpdf").toArray();
    QpdfJson json;
    // When qpdf did not run or printed no JSON, objects stay empty and every lookup returns empty
    // objects.
    if (top.size() > 1)
        json.objects = top.at(1).toObject();
    return json;
}

class DocumentPropertiesDlgTest : public ::testing::Test
{
protected:
    // Each test starts from a two-page hand-made PDF that opens at page 2 with zoom 1.5 and has
    // extra Info keys: one value holding quote marks and one key name with a #22 escape.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegisterFullPdfComponent();
        HandPdf pdf;
        pdf.pages = {HandPdf::Page{}, HandPdf::Page{}};
        pdf.openPage = 2;
        pdf.openZoom = 1.5;
        pdf.info = "/Company (Pel \"lam\") /Dept#22Q (quoted key) /Subject (Kept)";
        path = dir.filePath(QStringLiteral("props.pdf"));
        ASSERT_TRUE(WriteHandPdf(path, pdf));
    }

    // Builds the dialog as a caller would: path, start page code and scripted user first, then
    // OnInitDialog to load the file and fill the pages.
    std::unique_ptr<CDocumentPropertiesDlg> dialog(const QString& file, const QString& start = QString())
    {
        auto dlg = std::make_unique<CDocumentPropertiesDlg>();
        dlg->setPath(file);
        dlg->setStartPage(start);
        dlg->setUser(&user);
        dlg->OnInitDialog();
        return dlg;
    }

    QTemporaryDir dir;
    QString path;
    ScriptedUserInteraction user;
    // Alias to the messages the scripted user has shown, counted by tests for refusals and
    // failures.
    QStringList& messages = user.messages;
};

TEST_F(DocumentPropertiesDlgTest, StartPagesAndZoomTexts)
{
    struct Start
    {
        const char* code;
        int tab;
    };
    // Only the exact lower-case codes choose a tab; upper case, an extra letter, another command
    // or an empty code all give tab 0.
    for (const Start& s : {Start{"-dps", 1}, Start{"-dpf", 2}, Start{"-dpv", 3}, Start{"-dpc", 4},
                           Start{"-DPF", 0}, Start{"-dpfx", 0}, Start{"CMD_DOCUMENTSEC", 0}, Start{"", 0}})
        EXPECT_EQ(CDocumentPropertiesDlg::StartTab(QString::fromLatin1(s.code)), s.tab) << s.code;
    auto dlg = dialog(path, QStringLiteral("-dpf"));
    EXPECT_EQ(dlg->tabs()->currentIndex(), 2);

    struct Zoom
    {
        const char* text;
        int type, zoom;
    };
    // The named fit texts map to types 2 to 5 and the default text to type 3; a percentage gives
    // type 1 with its number, while 0, a negative value, 7000 or text that is not a number fall
    // back to 100.
    const Zoom zooms[] = {{"适合页面", 2, 0}, {"适合宽度", 3, 0}, {"适合高度", 4, 0}, {"适合可见", 5, 0},
                          {"默认", 3, 0},     {"150%", 1, 150},   {"0", 1, 100},      {"-20%", 1, 100},
                          {"7000", 1, 100},   {"abc", 1, 100}};
    for (const Zoom& z : zooms) {
        int type = 0, zoom = -1;
        CDocPropertiesInitView::ZoomTextToDestination(QString::fromUtf8(z.text), type, zoom);
        EXPECT_EQ(type, z.type) << z.text;
        EXPECT_EQ(zoom, z.zoom) << z.text;
    }
    // Page modes map the same way both ways.
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(CDocPropertiesInitView::NavigationIndexOfMode(
                      CDocPropertiesInitView::ModeOfNavigationIndex(index)),
                  index);
}

TEST_F(DocumentPropertiesDlgTest, PagesShowTheFile)
{
    auto dlg = dialog(path);
    // A file that loads enables OK and adding custom keys.
    ASSERT_TRUE(dlg->loaded());
    EXPECT_TRUE(dlg->okButton()->isEnabled());
    EXPECT_TRUE(dlg->customPage().customAdd->isEnabled());
    EXPECT_EQ(dlg->desc().title->text(), QStringLiteral("Hand made"));
    EXPECT_EQ(dlg->desc().pages->text(), QStringLiteral("2"));
    EXPECT_EQ(dlg->initView().zoom->currentText(), QStringLiteral("150%"));
    EXPECT_EQ(dlg->initView().openPage->text(), QStringLiteral("2"));
    // security[0] is the first row of the security page.
    EXPECT_EQ(dlg->securityPage().security[0]->text(), QStringLiteral("允许"));
    ASSERT_EQ(dlg->fontsPage().fonts->topLevelItemCount(), 1);
    EXPECT_EQ(dlg->fontsPage().fonts->topLevelItem(0)->text(0), QStringLiteral("Helvetica"));
    // A font without a family has only its type row.
    ASSERT_EQ(dlg->fontsPage().fonts->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(dlg->fontsPage().fonts->topLevelItem(0)->child(0)->text(0), QStringLiteral("Type: Standard"));
    // Only one custom row: Subject is a standard key, and the escaped key name is not listed.
    ASSERT_EQ(dlg->customPage().custom->topLevelItemCount(), 1);
    EXPECT_EQ(dlg->customPage().custom->topLevelItem(0)->text(0), QStringLiteral("Company"));
    // The value is shown with its quote marks as plain characters.
    EXPECT_EQ(dlg->customPage().custom->topLevelItem(0)->text(1), QStringLiteral("Pel \"lam\""));
}

TEST_F(DocumentPropertiesDlgTest, SaveKeepsWhatWasNotTouched)
{
    auto dlg = dialog(path);
    dlg->desc().title->setText(QStringLiteral("新标题"));
    dlg->customPage().customName->setText(QStringLiteral("Project"));
    dlg->customPage().customValue->clear();
    dlg->customPage().OnCustomAdd();
    // Nothing is added then; the second try, with a value, gives the second custom row.
    EXPECT_EQ(messages.size(), 1); // an empty value is refused
    dlg->customPage().customValue->setText(QStringLiteral("Pellam"));
    dlg->customPage().OnCustomAdd();
    EXPECT_EQ(dlg->customPage().custom->topLevelItemCount(), 2);
    // OK writes the changes into the same file and closes with Accepted.
    dlg->accept();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);

    const QpdfJson json = readJson(path);
    const QJsonObject info = json.info();
    // qpdf marks text strings with "u:"; keys left alone come back, the escaped name decoded as
    // Dept"Q.
    EXPECT_EQ(info.value("/Title").toString(), QStringLiteral("u:新标题"));
    EXPECT_EQ(info.value("/Author").toString(), QStringLiteral("u:Pellam"));
    EXPECT_EQ(info.value("/Subject").toString(), QStringLiteral("u:Kept"));
    EXPECT_EQ(info.value("/Company").toString(), QStringLiteral("u:Pel \"lam\""));
    EXPECT_EQ(info.value("/Dept\"Q").toString(), QStringLiteral("u:quoted key"));
    EXPECT_EQ(info.value("/Project").toString(), QStringLiteral("u:Pellam"));
    // The open action as it was shown: page 2 at 150 %.
    const QJsonArray action = json.catalog().value("/OpenAction").toArray();
    // An /XYZ destination is page, /XYZ, left, top and zoom, so index 4 holds the zoom of 1.5.
    ASSERT_GE(action.size(), 5);
    EXPECT_EQ(action.at(1).toString(), QStringLiteral("/XYZ"));
    EXPECT_DOUBLE_EQ(action.at(4).toDouble(), 1.5);
}

TEST_F(DocumentPropertiesDlgTest, CancelLeavesTheFileAlone)
{
    // Snapshot of the bytes, so that any write at all would show.
    const QByteArray before = bytesOf(path);
    auto dlg = dialog(path);
    dlg->desc().title->setText(QStringLiteral("Changed"));
    dlg->customPage().customName->setText(QStringLiteral("Added"));
    dlg->customPage().customValue->setText(QStringLiteral("value"));
    dlg->customPage().OnCustomAdd();
    dlg->reject();
    // Destroying the dialog after reject must not save either.
    dlg.reset();
    EXPECT_EQ(bytesOf(path), before);
}

TEST_F(DocumentPropertiesDlgTest, FitVisibleIsShownAsSuch)
{
    HandPdf pdf;
    pdf.openPage = 1;
    // An open action with /FitB, which the dialog shows as the fit-visible entry and writes back
    // unchanged on OK.
    pdf.openFit = "/FitB";
    const QString fit = dir.filePath(QStringLiteral("fitb.pdf"));
    ASSERT_TRUE(WriteHandPdf(fit, pdf));
    auto dlg = dialog(fit);
    EXPECT_EQ(dlg->initView().zoom->currentText(), QStringLiteral("适合可见"));
    dlg->accept();
    const QJsonArray action = readJson(fit).catalog().value("/OpenAction").toArray();
    ASSERT_GE(action.size(), 2);
    EXPECT_EQ(action.at(1).toString(), QStringLiteral("/FitB"));
}

TEST_F(DocumentPropertiesDlgTest, UnloadedFileAndFailedSave)
{
    const QString broken = dir.filePath(QStringLiteral("broken.pdf"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no pdf");
    f.close();
    auto none = dialog(broken);
    // A file that does not parse leaves OK and custom add disabled, and accept() does not touch
    // it.
    EXPECT_FALSE(none->loaded());
    EXPECT_FALSE(none->okButton()->isEnabled());
    EXPECT_FALSE(none->customPage().customAdd->isEnabled());
    none->accept();
    EXPECT_EQ(bytesOf(broken), QByteArray("no pdf"));

    // The folder is gone when OK saves: a message, and the dialog stays.
    const QString sub = dir.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString doomed = sub + QStringLiteral("/p.pdf");
    ASSERT_TRUE(QFile::copy(path, doomed));
    auto dlg = dialog(doomed);
    ASSERT_TRUE(dlg->loaded());
    // The folder vanishes after the load, so the save at OK cannot write.
    ASSERT_TRUE(QDir(sub).removeRecursively());
    dlg->accept();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(messages.size(), 1);
}

} // namespace
