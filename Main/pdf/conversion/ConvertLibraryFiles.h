#pragma once

#include "pdf/conversion/ConversionTarget.h"

#include <QList>
#include <QString>

#include <functional>

class IStoreHost;
class QWidget;

// A library window's convert command: the conversion dialog over those of the library files (by
// id, in the order given) whose type is convertible, each read from the library. True when the
// dialog ended with a run (the caller then shows the library anew); false when it was closed or
// refused (no library, with the message).
bool ConvertLibraryFiles(const ConversionTarget& target, const QList<int>& fileIds,
                         const std::function<bool(const QString& path)>& isConvertible, IStoreHost& host,
                         QWidget* parent);
