#pragma once

#include <QString>

class IStoreHost;

// The most files one gathering may collect: the host's option "Maximumfiles", where 0 (or a value
// that is not a positive number) stands for kDefaultFileCountLimit. Read at each call, so a
// changed option takes effect at once in the main program and the assistant alike.
inline constexpr int kDefaultFileCountLimit = 50000;
inline const QString kMaximumFilesOption = QStringLiteral("Maximumfiles");

int FileCountLimit(IStoreHost& host);
