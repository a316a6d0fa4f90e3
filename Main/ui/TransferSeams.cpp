#include "ui/TransferSeams.h"

#include <QCoreApplication>
#include <QFileDialog>

QString ZipFileFilter()
{
    return QCoreApplication::translate("TransferSeams", "Zip 压缩文件 (*.zip);;所有文件 (*)");
}

PathChooser FolderChooser(const QString& title)
{
    return [title](QWidget* parent, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
    };
}

PathChooser OpenZipChooser(const QString& title)
{
    return [title](QWidget* parent, const QString& start) {
        return QFileDialog::getOpenFileName(parent, title, start, ZipFileFilter());
    };
}

PathChooser SaveZipChooser(const QString& title)
{
    return [title](QWidget* parent, const QString& start) {
        QFileDialog dialog(parent, title, start, ZipFileFilter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("zip"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
    };
}
