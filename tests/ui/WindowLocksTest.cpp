// An open library keeps SQLite's locks whatever the program's windows list or show: its file
// dialogs and folder trees listing its folder (Qt guesses the type of a file whose name it does
// not know from the file's first bytes), and the readers of a row's file that is in fact the
// library, under another name (thumbnails, the PDF component, document properties, tag lists).
// Closing any descriptor of the file drops every POSIX lock the process holds on it.

#include "HeldLockChecks.h"
#include "Platform/pdf/PdfComponent.h"
#include "ScriptedUserInteraction.h"
#include "StoreTestSupport.h"
#include "app/PrintDialog.h"
#include "browser/filelist/ThumbnailExtractor.h"
#include "organise/BrowseFolderDlg.h"
#include "pdf/binding/PdfLibraryDispatch.h"
#include "propertyreaders/DocumentPropertyAccess.h"
#include "store/files/Shortcut.h"
#include "transfer/TagListFile.h"
#include "ui/FileDialogs.h"
#include "ui/QtUserInteraction.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <functional>
#include <memory>

using namespace StoreTest;

namespace {

// Shows the dialog without a modal loop until its model has listed the folder, reads every row
// as a view would draw it, and closes the dialog.
void listFolder(QDialog& dialog, QFileSystemModel& model, const QString& folder,
                const std::function<void()>& afterShow = {})
{
    bool listed = false;
    QObject::connect(&model, &QFileSystemModel::directoryLoaded, &dialog,
                     [&](const QString& path) { listed = listed || QDir(path) == QDir(folder); });
    dialog.show();
    if (afterShow)
        afterShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 30000)) << "the dialog never listed the folder";
    QCoreApplication::processEvents();
    const QModelIndex parent = model.index(folder);
    for (int row = 0; row < model.rowCount(parent); ++row) {
        for (int column = 0; column < model.columnCount(parent); ++column) {
            const QModelIndex cell = model.index(row, column, parent);
            model.data(cell, Qt::DisplayRole);
            model.data(cell, Qt::DecorationRole);
        }
    }
    dialog.reject();
}

void listInFileDialog(QFileDialog& dialog, const QString& folder)
{
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr) << "not the program's own dialog";
    listFolder(dialog, *model, folder);
}

// Selects the dialog's file printer; its file name then takes input.
QLineEdit* choosePrintToFile(QPrintDialog& dialog)
{
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!printers || !file)
        return nullptr;
    printers->setCurrentIndex(printers->count() - 1);
    return file->isEnabled() ? file : nullptr;
}

struct Road
{
    const char* name;
    std::function<void(const QString& path, const QString& folder)> run;
    // Runs before the library is opened.
    std::function<void(const QString& folder)> before = {};
};

std::function<void(const QString&, const QString&)> fileDialog(FileDialogKind kind, const char* filter,
                                                               bool proposeLibrary = false)
{
    return [=](const QString& path, const QString& folder) {
        const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(
            kind, nullptr, QStringLiteral("选择"), QString::fromUtf8(filter), proposeLibrary ? path : folder);
        listInFileDialog(*dialog, folder);
    };
}

const Road kRoads[] = {
    {"open", fileDialog(FileDialogKind::OpenOne, "TWK Files (*.twk);;All Files(*.*)")},
    {"open several", fileDialog(FileDialogKind::OpenSeveral, "All files ( *.*)")},
    {"save proposing the library", fileDialog(FileDialogKind::Save, "TWK Files (*.twk)", true)},
    {"save", fileDialog(FileDialogKind::Save, "")},
    {"folder", fileDialog(FileDialogKind::Folder, "")},
    {"remembered folder",
     [](const QString&, const QString& folder) {
         const std::unique_ptr<QFileDialog> dialog =
             MakeFileDialog(FileDialogKind::OpenSeveral, nullptr, QStringLiteral("添加文件"), {}, {});
         ASSERT_EQ(QDir(dialog->directory()), QDir(folder)) << "the dialog did not start where it was last";
         listInFileDialog(*dialog, folder);
     },
     [](const QString& folder) {
         const std::unique_ptr<QFileDialog> visit =
             MakeFileDialog(FileDialogKind::OpenOne, nullptr, QStringLiteral("打开"), {}, folder);
         visit->show();
         visit->reject();
     }},
    {"folder tree",
     [](const QString&, const QString& folder) {
         CBrowseFolderDlg browse;
         browse.Path = folder;
         auto* model = browse.findChild<QFileSystemModel*>();
         ASSERT_NE(model, nullptr);
         // The user opens the library's folder in the tree.
         listFolder(browse, *model, folder, [&] { browse.tree()->expand(model->index(folder)); });
     }},
    {"print to file typing its folder",
     [](const QString&, const QString& folder) {
         QtUserInteraction user;
         QTimer::singleShot(0, [&] {
             auto* print = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
             ASSERT_NE(print, nullptr);
             auto* model = print->findChild<QFileSystemModel*>();
             ASSERT_NE(model, nullptr) << "the file name has no completer";
             // The user picks the PDF file printer and types the folder's name.
             listFolder(*print, *model, folder, [&] {
                 QLineEdit* file = choosePrintToFile(*print);
                 ASSERT_NE(file, nullptr);
                 file->clear();
                 QTest::keyClicks(file, folder + QLatin1Char('/'));
             });
         });
         PdfPrintChoice choice;
         EXPECT_FALSE(ChoosePrinter(nullptr, user, choice, 1));
     }},
    {"print to the library's file",
     [](const QString& path, const QString&) {
         ScriptedUserInteraction user;
         // Qt's own question about replacing the file is answered No.
         QTimer answerer;
         QObject::connect(&answerer, &QTimer::timeout, [] {
             if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                 box->reject();
         });
         answerer.start(0);
         bool accepted = false;
         user.onRun = [&](QDialog& dialog) {
             auto* print = qobject_cast<QPrintDialog*>(&dialog);
             if (!print)
                 return int(QDialog::Rejected);
             // Its printers are listed when it is shown.
             print->show();
             QLineEdit* file = choosePrintToFile(*print);
             if (!file)
                 return int(QDialog::Rejected);
             file->setText(path);
             auto* buttons = print->findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
             if (!buttons)
                 return int(QDialog::Rejected);
             buttons->button(QDialogButtonBox::Ok)->click();
             accepted = print->result() == QDialog::Accepted;
             return print->result();
         };
         PdfPrintChoice choice;
         EXPECT_FALSE(ChoosePrinter(nullptr, user, choice, 1));
         EXPECT_FALSE(accepted);
         ASSERT_EQ(user.boxes.size(), 1);
         EXPECT_TRUE(user.boxes.constFirst().text.contains(path))
             << user.boxes.constFirst().text.toStdString();
     }},
};

// A name in the library's folder that leads to the library, as a row's file may.
QString linkToLibrary(const QString& path, const QString& folder, const char* name)
{
    const QString link = folder + QLatin1Char('/') + QLatin1String(name);
    EXPECT_TRUE(QFile::link(path, link));
    return link;
}

const Road kReaders[] = {
    {"thumbnail of a picture",
     [](const QString& path, const QString& folder) {
         CThumbnailExtractor extractor;
         extractor.SetPath(linkToLibrary(path, folder, "picture.png"));
         extractor.SetSize(96, 96);
         EXPECT_TRUE(extractor.ExtractThumbnail().isNull());
     }},
    {"thumbnail of a pdf",
     [](const QString& path, const QString& folder) {
         RegisterFullPdfComponent();
         CThumbnailExtractor extractor;
         extractor.SetPath(linkToLibrary(path, folder, "report.pdf"));
         extractor.SetSize(96, 96);
         EXPECT_TRUE(extractor.ExtractThumbnail().isNull());
     }},
    {"pdf component",
     [](const QString& path, const QString& folder) {
         RegisterFullPdfComponent();
         const QString link = linkToLibrary(path, folder, "report.pdf");
         CPdfLibraryDispatch pdf;
         ASSERT_TRUE(pdf.Created());
         EXPECT_EQ(pdf.DAOpenFile(link, QString()), 0);
         EXPECT_EQ(pdf.LoadFromFile(link, QString()), 0);
         EXPECT_EQ(pdf.AnalyseFile(link, QString()), 0);
     }},
    {"document properties",
     [](const QString& path, const QString& folder) {
         RegisterFullPdfComponent();
         DocumentPropertyAccess properties;
         for (const char* name : {"report.pdf", "report.docx", "report.doc"}) {
             const QString link = linkToLibrary(path, folder, name);
             SummaryProperties texts;
             EXPECT_FALSE(properties.read(link, texts)) << name;
             SummaryProperties values;
             values.title = QStringLiteral("标题");
             SummaryFields fields;
             fields.title = true;
             EXPECT_EQ(properties.write(link, values, fields), SummaryWrite::Failed) << name;
         }
     }},
    {"tag list",
     [](const QString& path, const QString& folder) {
         const QString link = linkToLibrary(path, folder, "tags.csv");
         QStringList names;
         QString error;
         EXPECT_FALSE(ReadTagListFile(link, names, error));
         EXPECT_TRUE(error.contains(link)) << error.toStdString();
     }},
    {"desktop entry",
     [](const QString& path, const QString&) {
         // The library itself under a desktop entry's name (a second name of the file, not a link).
         const QString entry = path + QStringLiteral(".desktop");
         ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(entry).constData()), 0);
         EXPECT_EQ(ResolveLinkTarget(entry), QString());
     }},
};

void PrintTo(const Road& road, std::ostream* os)
{
    *os << road.name;
}

class WindowLocksTest : public testing::TestWithParam<Road>
{};

TEST_P(WindowLocksTest, OpenLibraryKeepsItsLocksAndItsJournal)
{
    TempLibrary library;
    if (GetParam().before)
        GetParam().before(library.folder());
    ASSERT_TRUE(PrepareProbe(library));
    // A file of the user's beside it, and the library's own journals, are listed too.
    QFile note(library.folder() + QStringLiteral("/note.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();

    GetParam().run(library.path(), library.folder());

    EXPECT_TRUE(KeepsItsLocksAndJournal(library));
}

std::string roadName(const testing::TestParamInfo<Road>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Dialogs, WindowLocksTest, testing::ValuesIn(kRoads), roadName);
INSTANTIATE_TEST_SUITE_P(Readers, WindowLocksTest, testing::ValuesIn(kReaders), roadName);

} // namespace
