#pragma once

#include <QString>
#include <QUrl>

// The base address of the program's web site (the update check and the help pages): the build's
// PELLAM_SERVER_ADDRESS, or the profile's "Settings/ServerAddress" where an installation sets
// one. Only http and https addresses with a host are taken; the result ends with "/".
QUrl ServerBaseAddress();
// An address relative to the base ("tarnwick/updates.html").
QUrl ServerAddress(const QString& relative);
// The base address from a text; an invalid QUrl when it is not an http or https address with a host.
QUrl ParseServerBaseAddress(const QString& text);
