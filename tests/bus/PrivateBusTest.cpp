// The tests' own bus starts a program only from the activation file the test hands it: one in the
// user's data folder (which every normal start of the main program writes) is never used.
#include "PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kService = QStringLiteral("Tarnwick.Application");

// An activation file for the name whose program leaves a mark and ends.
void writeActivationFile(const QString& folder, const QString& mark)
{
    QDir().mkpath(folder);
    const QString program = folder + QStringLiteral("/started.sh");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(mark).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile file(folder + QLatin1Char('/') + kService + QStringLiteral(".service"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n").arg(kService, program).toUtf8());
}

TEST(PrivateBusTest, StartsOnlyWhatTheTestRegistered)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    const QString userMark = home.filePath(QStringLiteral("user-started"));
    writeActivationFile(home.filePath(QStringLiteral("data/dbus-1/services")), userMark);
    const QString testMark = home.filePath(QStringLiteral("test-started"));
    const QString testFolder = home.filePath(QStringLiteral("services"));
    writeActivationFile(testFolder, testMark);

    {
        PrivateBus bus;
        ASSERT_TRUE(bus.isRunning());
        QDBusConnection client = bus.connect(QStringLiteral("plain-client"));
        const QDBusReply<void> started = client.interface()->startService(kService);
        EXPECT_FALSE(started.isValid());
        EXPECT_FALSE(QFile::exists(userMark));
    }
    {
        PrivateBus bus(testFolder);
        ASSERT_TRUE(bus.isRunning());
        QDBusConnection client = bus.connect(QStringLiteral("activating-client"));
        // The stand-in ends without taking the name: the mark is all there is to wait for.
        client.interface()->asyncCall(QStringLiteral("StartServiceByName"), kService, 0u);
        EXPECT_TRUE(WaitFor([&] { return QFile::exists(testMark); }, 10000));
        EXPECT_FALSE(QFile::exists(userMark));
    }
    qputenv("XDG_DATA_HOME", saved);
}

} // namespace
