/*
 * Builds path choosers as lambdas that capture the interaction pointer and the title by value,
 * then ask for a folder, a zip to open or a zip to save.
 */
#include "ui/TransferSeams.h"

#include "store/host/UserInteraction.h"

#include <QCoreApplication>

QString ZipFileFilter()
{
    return QCoreApplication::translate("TransferSeams", "Zip 压缩文件 (*.zip);;所有文件 (*)");
}

PathChooser FolderChooser(IUserInteraction* user, const QString& title)
{
    return [user, title](QWidget* parent, const QString& start) {
        // A null user gives an empty path, the same as a cancelled choice; a non-null user must
        // outlive the chooser.
        return user ? user->folderName(parent, title, start) : QString();
    };
}

PathChooser OpenZipChooser(IUserInteraction* user, const QString& title)
{
    return [user, title](QWidget* parent, const QString& start) {
        return user ? user->openFileName(parent, title, ZipFileFilter(), start) : QString();
    };
}

PathChooser SaveZipChooser(IUserInteraction* user, const QString& title)
{
    return [user, title](QWidget* parent, const QString& start) {
        return user ? user->saveFileName(parent, title, ZipFileFilter(), start, QStringLiteral("zip"))
                    : QString();
    };
}
