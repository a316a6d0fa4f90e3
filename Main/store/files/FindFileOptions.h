#pragma once

#include <QString>
#include <QStringList>

// One search request of CFileFinder.
struct FindFileOptions
{
    // Option bits: which filters apply.
    enum : quint32
    {
        SizeBounds = 0x01,
        ModifiedBounds = 0x02,
        CreatedBounds = 0x04,
        AccessedBounds = 0x08,
        AttributeMask = 0x10,
        ContainedText = 0x20,
        // Symbolic links are not followed out of the folder (see FolderBounds).
        StayInside = 0x40,
    };

    FindFileOptions() { Reset(); }

    // Everything back to "all entries of the folder" except the text, which is kept.
    void Reset();

    QString folder;
    QString mask;
    QString text;
    int subfolders = 0;
    quint32 options = 0;
    quint64 minSize = 0;
    quint64 maxSize = 0;
    // Seconds since 1970, compared with the file's times in whole seconds (bounds inclusive).
    qint64 createdMin = 0;
    qint64 createdMax = 0;
    qint64 modifiedMin = 0;
    qint64 modifiedMax = 0;
    qint64 accessedMin = 0;
    qint64 accessedMax = 0;
    // An entry passes the attribute filter when it has at least one of these bits.
    quint32 attributeMask = 0;
    // Sub-folders whose name begins with one of these are not entered.
    QStringList excludedPrefixes;
};
