#pragma once

#include <QString>

// The D-Bus activation file of the automation service "Tarnwick.Application": written by
// /Register (and by every normal start), removed by /Unregister. It starts the program with
// -Embedding when a client asks for the service.
namespace ActivationFile {

// $XDG_DATA_HOME/dbus-1/services/Tarnwick.Application.service
QString path();
// The file's text for the program at programPath (the Exec line quoted for D-Bus's parser).
QString contents(const QString& programPath);
bool write(const QString& programPath);
// True when the file is gone afterwards (also when it never existed).
bool remove();

} // namespace ActivationFile
