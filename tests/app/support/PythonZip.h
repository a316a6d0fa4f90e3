#pragma once

#include <QProcess>
#include <QString>

// Writes a zip archive at path with Python's zipfile, as other tools make them: writes is Python
// code that adds the members to z, a zipfile.ZipFile open for writing with deflate.
inline bool WriteZipWithPython(const QString& path, const QString& writes)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n") +
                      writes + QStringLiteral("\nz.close()\n"),
                  path});
    return python.waitForFinished(30000) && python.exitCode() == 0;
}
