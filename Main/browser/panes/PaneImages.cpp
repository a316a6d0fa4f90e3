/*
 * Maps the collection pane's image indices and collection names to icons built from SVG resources
 * compiled into the library, and caches each index's icon after its first lookup.
 */
#include "browser/panes/PaneImages.h"

#include <QFile>
#include <QHash>

// The pictures are compiled into this static library; naming them here keeps them linked.
static void loadPaneImages()
{
    Q_INIT_RESOURCE(panes);
}

namespace PaneImages {

QIcon Image(int index)
{
    static const QHash<int, const char*> files = {
        {2, "image02-subcollection"},  {3, "image03-all"},
        {4, "image04-smart"},          {5, "image05-documents"},
        {6, "image06-spreadsheets"},   {7, "image07-presentations"},
        {8, "image08-pictures"},       {9, "image09-videos"},
        {10, "image10-others"},        {11, "image11-incomplete"},
        {12, "image12-last-modified"}, {13, "image13-last-added"},
        {14, "image14-finance"},       {15, "image15-general"},
        {16, "image16-personal"},      {17, "image17-work"},
        {18, "image18-collection"},
    };
    // The cache holds null icons too, so an index without a picture or file is looked up only
    // once.
    static QHash<int, QIcon> made;
    // Registers the resources once, on the first call, before any path under them is tested.
    static const bool loaded = (loadPaneImages(), true);
    Q_UNUSED(loaded);
    const auto known = made.constFind(index);
    if (known != made.cend())
        return *known;
    const char* name = files.value(index);
    QIcon icon;
    if (name) {
        const QString path = QStringLiteral(":/pellam-browser/images/%1.svg").arg(QLatin1String(name));
        if (QFile::exists(path))
            icon = QIcon(path);
    }
    made.insert(index, icon);
    return icon;
}

int CollectionImage(const QString& name)
{
    static const QHash<QString, int> byName = {
        {QStringLiteral("财务"), 14},
        {QStringLiteral("通用"), 15},
        {QStringLiteral("个人"), 16},
        {QStringLiteral("工作"), 17},
    };
    // Any name outside the four listed gets the generic collection picture, index 18.
    return byName.value(name, 18);
}

QIcon LibraryPage()
{
    // The resources are registered here too, because this may run before Image is ever called.
    static const bool loaded = (loadPaneImages(), true);
    Q_UNUSED(loaded);
    static const QIcon icon(QStringLiteral(":/pellam-browser/images/outlook00-library.svg"));
    return icon;
}

} // namespace PaneImages
