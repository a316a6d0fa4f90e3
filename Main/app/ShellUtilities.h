#pragma once

#include <QString>

// 1 when the path's extension is "pdf" in any case, else 0.
int IsPdfPath(const QString& path);
