/*
 * Maps command ids to icons through a static table. Each entry pairs an optional desktop-theme
 * name with the name of an icon compiled into the program's resources. forCommand prefers the
 * theme's icon and falls back to the program's own. own registers the resource on its first call
 * and returns a null icon for a name with no file. application follows the same theme-then-own
 * order for the program's icon.
 */
#include "ProgramIcons.h"

#include "CommandIds.h"

#include <QFile>
#include <QString>

#include <map>

namespace {

struct IconName
{
    // With no theme name, the command always uses the program's own icon, whatever the desktop
    // theme.
    const char* theme; // nullptr: only the program's own
    const char* own;
};

const std::map<int, IconName>& table()
{
    // Built once on first use. Several commands share one own name, and ids not listed get no
    // icon.
    static const std::map<int, IconName> icons = {
        {Cmd::NewLibrary, {nullptr, "library-new"}},
        {Cmd::OpenLibrary, {"document-open", "folder-open"}},
        {Cmd::ImportLibraryFromZip, {nullptr, "import"}},
        {Cmd::ExportLibraryToZip, {nullptr, "export"}},
        {Cmd::AddFiles, {nullptr, "file-add"}},
        {Cmd::AddFolder, {"folder-new", "folder"}},
        {Cmd::ImportFolder, {nullptr, "folder"}},
        {Cmd::ImportZip, {nullptr, "zip"}},
        {Cmd::NewCollection, {nullptr, "collection"}},
        {Cmd::NewSubCollection, {nullptr, "collection"}},
        {Cmd::NewSmartCollection, {nullptr, "smart-collection"}},
        {Cmd::ExportZip, {nullptr, "zip"}},
        {Cmd::ExportFolder, {nullptr, "export"}},
        {Cmd::SendByMail, {"mail-send", "mail"}},
        {Cmd::ManageTags, {nullptr, "tag"}},
        {Cmd::WatchedFolders, {nullptr, "watch"}},
        {Cmd::LibrarySettings, {"preferences-system", "settings"}},
        {Cmd::ShowNavigationPane, {nullptr, "collection"}},
        {Cmd::ShowTagsPane, {nullptr, "tag"}},
        {Cmd::ShowPreviewPane, {nullptr, "watch"}},
        {Cmd::LibraryIgnored, {nullptr, "view-list"}},
        {Cmd::ContentSearch, {"edit-find", "search"}},
        {Cmd::AddToWorkspace, {nullptr, "workspace-add"}},
        {Cmd::RemoveFromWorkspace, {nullptr, "workspace-remove"}},
        {Cmd::PdfPrint, {"document-print", "print"}},
        {Cmd::PdfSaveAs, {"document-save-as", "save-as"}},
        {Cmd::PdfExport, {nullptr, "export"}},
        {Cmd::PdfProperties, {"document-properties", "properties"}},
        {Cmd::PdfZoomIn, {"zoom-in", "zoom-in"}},
        {Cmd::PdfZoomOut, {"zoom-out", "zoom-out"}},
        {Cmd::PdfPreviousPage, {"go-previous", "previous"}},
        {Cmd::PdfNextPage, {"go-next", "next"}},
        {Cmd::PdfOpenExternal, {nullptr, "pdf"}},
        {Cmd::HelpAbout, {"help-about", "about"}},
        {Cmd::PrintSelected, {"document-print", "print"}},
        {Cmd::Options, {"preferences-system", "settings"}},
        {Cmd::AppExit, {"application-exit", "exit"}},
        {Cmd::LibraryMenu, {nullptr, "library"}},
        {Cmd::ImportMenu, {nullptr, "import"}},
        {Cmd::ExportMenu, {nullptr, "export"}},
        {Cmd::SearchAny, {nullptr, "search"}},
    };
    return icons;
}

} // namespace

// The icons are compiled into this static library; naming them here keeps them linked.
static void loadOwnIcons()
{
    Q_INIT_RESOURCE(pellam);
}

namespace ProgramIcons {

QIcon own(const char* name)
{
    // The static initializer runs loadOwnIcons once, on the first call, so the resource is
    // registered before any path under it is checked.
    static const bool loaded = (loadOwnIcons(), true);
    Q_UNUSED(loaded);
    // The name becomes an .svg file under the icons folder of the resource; for example "zoom-in"
    // becomes zoom-in.svg there.
    const QString path = QStringLiteral(":/pellam/icons/%1.svg").arg(QLatin1String(name));
    // A name with no file gives a null QIcon, not an icon of a missing path.
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon forCommand(int id)
{
    const auto it = table().find(id);
    // An id absent from the table gets a null icon.
    if (it == table().end())
        return QIcon();
    // The own icon is made first because it is also the fallback for the theme lookup.
    const QIcon fallback = own(it->second.own);
    if (!it->second.theme)
        return fallback;
    // fromTheme returns the fallback when the current theme lacks the name. For example,
    // Cmd::OpenLibrary shows the theme's document-open, or else the own folder-open.
    return QIcon::fromTheme(QLatin1String(it->second.theme), fallback);
}

QIcon application()
{
    // The same theme-then-own order as forCommand, for the program's own icon name.
    return QIcon::fromTheme(QStringLiteral("pellam-document"), own("pellam-document"));
}

} // namespace ProgramIcons
