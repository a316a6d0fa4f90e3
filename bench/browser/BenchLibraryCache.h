#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <cerrno>
#include <unistd.h>

// A generated library kept between runs as folder/name. It is made in a temporary folder of its
// own beside it and linked into place in one step, never over one that another run put there
// first, so two runs at once neither collide nor open a half-made library.
inline QString CachedBenchLibrary(const QString& folder, const QString& name,
                                  const std::function<void(const QString& path)>& make)
{
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    if (QFile::exists(path))
        return path;
    QTemporaryDir scratch(folder + QStringLiteral("/making-XXXXXX"));
    if (!scratch.isValid())
        std::exit(1);
    const QString made = scratch.filePath(name);
    make(made);
    if (::link(QFile::encodeName(made).constData(), QFile::encodeName(path).constData()) != 0 &&
        errno != EEXIST) {
        std::perror("keeping the generated library");
        std::exit(1);
    }
    return path;
}
