#include "LibraryOpening.h"

#include "ChildFrame.h"
#include "DocumentTemplates.h"
#include "MainFrame.h"
#include "OpenLibraryTable.h"
#include "Prompt.h"
#include "ShellUtilities.h"

#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/files/DataFolder.h"
#include "DesktopShell.h"
#include "store/schema/GlobalSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>

namespace LibraryOpening {

namespace {

QString trText(const char* text)
{
    return QCoreApplication::translate("LibraryOpening", text);
}

Chooser& chooserSlot()
{
    static Chooser chooser;
    return chooser;
}

} // namespace

FileKind CheckLibraryFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return FileKind::Missing;
    if (!info.isFile())
        return FileKind::NotLibrary;
    if (info.size() == 0)
        return FileKind::Empty;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileKind::NotLibrary;
    if (file.read(16) != QByteArray("SQLite format 3\0", 16))
        return FileKind::NotLibrary;
    file.close();
    // A database of another program is not a library either; the connection alone changes nothing.
    try {
        CppSQLite3DB db;
        db.open(path);
        const int tables = db.QueryInt(
            QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = 'Files';"));
        db.close();
        return tables == 1 ? FileKind::Library : FileKind::NotLibrary;
    } catch (const CppSQLite3Exception&) {
        return FileKind::NotLibrary;
    }
}

QString StartLibraryPath()
{
    return GetAppDataFolder() + QStringLiteral("开始.db");
}

void setChooser(Chooser chooser)
{
    chooserSlot() = std::move(chooser);
}

QString choose(Choice choice, const QString& title, const QString& folder)
{
    if (chooserSlot())
        return chooserSlot()(choice, title, folder);
    QWidget* owner = CMainFrame::instance();
    const QString libraries = QStringLiteral("TWK Files (*.twk);;All Files(*.*)");
    switch (choice) {
    case Choice::SaveLibrary: {
        QFileDialog dialog(owner, title, folder, libraries);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("twk"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    case Choice::OpenLibrary:
        return QFileDialog::getOpenFileName(owner, title, folder, libraries);
    case Choice::OpenArchive:
        return QFileDialog::getOpenFileName(owner, title, folder,
                                            QStringLiteral("ZIP (*.zip);;All Files(*.*)"));
    case Choice::Folder:
        return QFileDialog::getExistingDirectory(owner, title, folder);
    }
    return {};
}

} // namespace LibraryOpening

using namespace LibraryOpening;

bool OpenLibrary(const QString& path, bool quiet)
{
    if (path.isEmpty())
        return false;
    if (FindOpenLibrary(path))
        return true;
    auto refuse = [&](const QString& text) {
        if (!quiet)
            Prompt::message(text, CMainFrame::kTitle, Prompt::Error);
        return false;
    };
    if (!path.startsWith(QLatin1Char('/')))
        return refuse(trText("文件路径错误"));
    switch (CheckLibraryFile(path)) {
    case FileKind::Missing:
        return refuse(trText("找不到文件库：%1").arg(path));
    case FileKind::NotLibrary:
        return refuse(trText("这个文件不是文件库，无法打开：%1").arg(path));
    case FileKind::Library:
    case FileKind::Empty:
        break;
    }
    if (RegisterOpenLibrary(path) == 0)
        return false;
    if (!DocumentTemplates::openDocument(DocumentTemplates::library(), path)) {
        // The window did not open: its slot is free again.
        UnregisterOpenLibrary(path);
        return false;
    }
    return true;
}

void OpenStartLibrary()
{
    const QString path = StartLibraryPath();
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return;
    }
    if (OpenLibrary(path, true))
        SetDefaultLibrary(path);
}

QObject* OpenFileWithViewer(const QString& path, const QString& libraryPath)
{
    if (!IsPdfPath(path)) {
        if (!OpenPath(path))
            ShowInFolder(path);
        return nullptr;
    }
    // An open PDF window of the same file is activated instead of opening another.
    if (CMainFrame* frame = CMainFrame::instance()) {
        for (QMdiSubWindow* window : frame->mdiArea()->subWindowList()) {
            auto* child = qobject_cast<CChildFrame*>(window);
            if (child && child->documentTemplate() == &DocumentTemplates::pdf() && child->document() &&
                child->document()->property("Path").toString() == path) {
                frame->mdiArea()->setActiveSubWindow(child);
                child->document()->setProperty("LibraryPath", libraryPath);
                return child->document();
            }
        }
    }
    CChildFrame* child = DocumentTemplates::openDocument(DocumentTemplates::pdf(), path);
    if (!child || !child->document())
        return nullptr;
    child->document()->setProperty("Path", path);
    child->document()->setProperty("LibraryPath", libraryPath);
    return child->document();
}
