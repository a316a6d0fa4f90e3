#pragma once

#include <QString>

// The file list's size text: bytes below 1 KB, KB below 1 MB, MB up to 4 GB − 1, GB from 4 GB;
// rounded to whole numbers.
QString FormatFileSize(quint32 high, quint32 low);
QString& FormatFileSize(quint32 high, quint32 low, QString& out);
