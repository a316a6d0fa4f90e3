#include "LibraryOpening.h"

#include "CppSQLite3DB.h"
#include "CppSQLite3Exception.h"
#include "DataFolder.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace LibraryOpening {

namespace {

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

QString choose(Choice choice, const QString& title, const QString& folder, QWidget* owner)
{
    if (chooserSlot())
        return chooserSlot()(choice, title, folder);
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
