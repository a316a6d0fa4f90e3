#pragma once

#include <QStringList>

// The recent-file list of the application button: up to 20 paths, newest first, kept in the
// profile's "Recent File List" section as "File1" to "File20".
namespace RecentFileList {

constexpr int kSize = 20;

QStringList load();
void add(const QString& path);
void remove(const QString& path);
void save(const QStringList& paths);

} // namespace RecentFileList
