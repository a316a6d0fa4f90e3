#include "frame/ProgramIcons.h"

#include "command/CommandIds.h"
#include "frame/IconRasters.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QString>
#include <QStyle>
#include <QStyleOption>

#include <map>

namespace {

struct IconName
{
    const char* theme; // nullptr: only the program's own
    const char* own;
};

const std::map<int, IconName>& table()
{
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

// One of the program's own icons, read from its file only when it is first drawn or measured:
// most of them sit in menus and ribbon pages that are not on the screen yet, and reading an
// SVG file costs a parse. Its pictures come from the shared rasters, which may have drawn them
// ahead on a worker.
class OwnIconEngine : public QIconEngine
{
public:
    explicit OwnIconEngine(const QString& path) : m_path(path) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QImage image = IconRasters::shared().image(m_path, size);
        return image.isNull() ? loaded().actualSize(size, mode, state) : image.size();
    }
    // The caller scales; the picture is asked at a scale of 1, as the file's own engine would be.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QImage image = IconRasters::shared().image(m_path, size);
        if (image.isNull())
            return loaded().pixmap(size, 1.0, mode, state);
        QPixmap pixmap = QPixmap::fromImage(image);
        // Disabled and selected pictures as the style makes them, as for any other icon.
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
            if (!generated.isNull())
                pixmap = generated;
        }
        return pixmap;
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        return pixmap(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().availableSizes(mode, state);
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        loaded().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        loaded().addFile(fileName, size, mode, state);
    }
    // The file was found when the icon was made.
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new OwnIconEngine(*this); }

private:
    OwnIconEngine(const OwnIconEngine& other) = default;
    QIcon& loaded()
    {
        if (!m_loaded) {
            m_icon = QIcon(m_path);
            m_loaded = true;
        }
        return m_icon;
    }

    QString m_path;
    QIcon m_icon;
    bool m_loaded = false;
};

} // namespace

// The icons are compiled into this static library; naming them here keeps them linked.
static void loadOwnIcons()
{
    Q_INIT_RESOURCE(pellam);
}

static QString ownPath(const char* name)
{
    static const bool loaded = (loadOwnIcons(), true);
    Q_UNUSED(loaded);
    return QStringLiteral(":/pellam/icons/%1.svg").arg(QLatin1String(name));
}

namespace ProgramIcons {

QIcon own(const char* name)
{
    const QString path = ownPath(name);
    return QFile::exists(path) ? QIcon(new OwnIconEngine(path)) : QIcon();
}

void prepare(const QList<std::pair<int, int>>& commandsAndSizes)
{
    QList<IconRasters::Rendering> renderings;
    for (const auto& [id, pixels] : commandsAndSizes) {
        const auto it = table().find(id);
        if (it != table().end())
            renderings.append({ownPath(it->second.own), QSize(pixels, pixels)});
    }
    IconRasters::shared().prepare(renderings);
}

QIcon forCommand(int id)
{
    const auto it = table().find(id);
    if (it == table().end())
        return QIcon();
    const QIcon fallback = own(it->second.own);
    if (!it->second.theme)
        return fallback;
    return QIcon::fromTheme(QLatin1String(it->second.theme), fallback);
}

QIcon application()
{
    return QIcon::fromTheme(QStringLiteral("pellam-document"), own("pellam-document"));
}

} // namespace ProgramIcons
