#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTextStream>

// A stand-in for the assistant program: an executable script named PellamDocumentAssistant that
// writes one line to a log each time it is started.
struct StubAssistant
{
    explicit StubAssistant(const QString& folder)
        : folder(folder), log(folder + QStringLiteral("/assistant.log"))
    {
        QDir().mkpath(folder);
        const QString program = folder + QStringLiteral("/PellamDocumentAssistant");
        QFile script(program);
        if (script.open(QIODevice::WriteOnly)) {
            QTextStream out(&script);
            out << "#!/bin/sh\necho started >> '" << log << "'\n";
        }
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    int starts() const
    {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return file.readAll().count('\n');
    }

    QString folder;
    QString log;
};
