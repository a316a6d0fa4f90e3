#pragma once

#include <QString>

class IStoreHost;

// The program's data folder with "/" at its end, and sub (when given) below it, created when
// missing; empty when it cannot be made. Goes through the store host, so that the assistant can
// use its own root.
QString GetAppDataFolder(IStoreHost& host, const QString& sub = QString());
// A new GUID in its 36-character lower-case form with every "-" replaced by "_".
QString MakeGuidName();
