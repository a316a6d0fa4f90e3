#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTextStream>

// A stand-in for the assistant program: an executable script named PellamDocumentAssistant that
// writes one line to a log each time it is started: "started" and the folder it runs in.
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
            out << "#!/bin/sh\necho \"started $(pwd -P)\" >> '" << log << "'\n";
        }
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    int starts() const { return lines().count('\n'); }

    QByteArray lines() const
    {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString folder;
    QString log;
};
