#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

// Icons and type texts of listed files from their names alone. Qt's own provider reads the first
// bytes of a file whose name it does not know (a library, its "-wal" and "-shm"), and closing that
// descriptor drops every POSIX lock the process holds on the file.
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

    // The one the program's file dialogs and folder trees share; it lives as long as the process.
    static NameOnlyIconProvider& shared();

private:
    QMimeType typeByName(const QFileInfo& info) const;

    QMimeDatabase m_mimes;
};
