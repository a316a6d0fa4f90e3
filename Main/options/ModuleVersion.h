#pragma once

#include <QString>

// The program's version, from the build (PELLAM_VERSION, "1.0.1817.57225").
void GetModuleVersion(int& a, int& b, int& c, int& d);
// text followed by the version as "a.b.c.d".
QString GetModuleVersionString(const QString& text);
