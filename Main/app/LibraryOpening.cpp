#include "LibraryOpening.h"

#include "ChildFrame.h"
#include "DocumentTemplates.h"
#include "MainFrame.h"
#include "OpenLibraryTable.h"
#include "Prompt.h"
#include "ShellUtilities.h"

#include "DesktopShell.h"
#include "store/files/DataFolder.h"
#include "store/schema/GlobalSettings.h"
#include "store/schema/LibraryFileCheck.h"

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
    switch (::CheckLibraryFile(path)) {
    case LibraryFileKind::Library:
        return FileKind::Library;
    case LibraryFileKind::Empty:
        return FileKind::Empty;
    case LibraryFileKind::Missing:
        return FileKind::Missing;
    case LibraryFileKind::NotLibrary:
        break;
    }
    return FileKind::NotLibrary;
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
    switch (LibraryOpening::CheckLibraryFile(path)) {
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
