#pragma once

#include "options/UpdateCheck.h"

class QNetworkAccessManager;

// The version file's download through Qt Network. The main program does not link it: it loads
// libpellam_updatetransport.so (Qt Network with Kerberos and the proxy libraries) on its first
// check.

// Downloads through network (borrowed), with the request headers the server expects.
VersionTransport NetworkVersionTransport(QNetworkAccessManager* network);

// The transport of the program's own library, loaded on the first download; a download without
// that library fails to connect.
VersionTransport LoadedVersionTransport();
