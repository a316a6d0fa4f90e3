#include "ui/NameOnlyIconProvider.h"

#include <QCoreApplication>

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    const QMimeType type = typeByName(info);
    QIcon themed = QIcon::fromTheme(type.iconName());
    if (themed.isNull())
        themed = QIcon::fromTheme(type.genericIconName());
    return themed.isNull() ? icon(File) : themed;
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const
{
    // Qt names drives, folders and links without reading them.
    if (!info.isFile())
        return QFileIconProvider::type(info);
    // No type of the shared database knows the program's own libraries.
    if (info.suffix().compare(QLatin1String("twk"), Qt::CaseInsensitive) == 0)
        return QCoreApplication::translate("NameOnlyIconProvider", "文件库");
    const QMimeType type = typeByName(info);
    return type.comment().isEmpty() ? type.name() : type.comment();
}

NameOnlyIconProvider& NameOnlyIconProvider::shared()
{
    // Never destroyed: a model may ask it for icons until the application object is gone.
    static auto* provider = new NameOnlyIconProvider;
    return *provider;
}

QMimeType NameOnlyIconProvider::typeByName(const QFileInfo& info) const
{
    return m_mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
}
