/*
 * Tests the application object and its helpers: command-line switch parsing, update-check
 * scheduling from profile options, option defaults, the build version, starting the assistant, the
 * D-Bus activation file and the single-instance lock. The fixture points XDG_CONFIG_HOME and
 * XDG_DATA_HOME into a fresh temporary folder for each test, so profile values and data files from
 * one test cannot reach another, and several tests check paths beneath that folder. zombieChildren
 * reads /proc to confirm that a started child process was collected after it ended.
 */
#include "QtPrinters.h"
#include "StubAssistant.h"
#include "app/ActivationFile.h"
#include "app/SingleInstance.h"
#include "app/TarnwickApp.h"
#include "options/ModuleVersion.h"
#include "options/Registry.h"
#include "propertyreaders/DocumentPropertyAccess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Children of this process that have ended and were not collected.
int zombieChildren()
{
    // The parent pid in /proc/<pid>/stat is decimal text, so this process's pid is turned into the
    // same text and the fields are compared as bytes.
    const QByteArray self = QByteArray::number(::getpid());
    int count = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Entries that are not processes, or processes that ended between the listing and the
        // open, have no readable stat file and are skipped.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // pid (name) state ppid ...: the name may hold spaces.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // For the text "42 (my prog) Z 17 ...", the slice after the last ") " splits into "Z",
        // "17", …, so that process counts only when this process's pid is 17.
        if (fields.size() > 1 && fields.at(0) == "Z" && fields.at(1) == self)
            ++count;
    }
    return count;
}

class AppObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed temporary folder stops the test here, before any profile or data file could be
        // written outside it.
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    }
    // QTemporaryDir removes the folder when the fixture is destroyed, so each test starts with
    // empty config and data folders.
    QTemporaryDir home;
};

TEST_F(AppObjectTest, CommandLineSwitches)
{
    const struct
    {
        QStringList arguments;
        bool embedding, registerServer, unregisterServer;
    } cases[] = {
        {{"p"}, false, false, false},
        {{"p", "/Embedding"}, true, false, false},
        {{"p", "-Automation"}, true, false, false},
        {{"p", "/Register"}, false, true, false},
        {{"p", "-REGSERVER"}, false, true, false},
        {{"p", "/Unregister"}, false, false, true},
        {{"p", "-unregserver"}, false, false, true},
        {{"p", "Register", "report.pdf"}, false, false, false},
    };
    // Switches are accepted with "/" or "-" and in any letter case; a bare word such as "Register"
    // followed by a file is not a switch and sets nothing.
    for (const auto& c : cases) {
        const auto line = CTarnwickApp::ParseCommandLine(c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(line.embedding, c.embedding);
        EXPECT_EQ(line.registerServer, c.registerServer);
        EXPECT_EQ(line.unregisterServer, c.unregisterServer);
    }
}

TEST_F(AppObjectTest, UpdateCheckIsScheduledByItsOptionInSixtyFourBits)
{
    const qint64 now = 1'900'000'000;       // 2030
    // 2,300,000,000 is above 2,147,483,647, so it would not fit a signed 32-bit value.
    const qint64 after2038 = 2'300'000'000; // 2042, past 32 bits
    const struct
    {
        QVariant every; // invalid: not set
        QVariant next;
        qint64 now;
        bool checks;
        // Per the table, 0, unset and 7 reschedule 86400 s ahead, 1 reschedules 604800 s (seven
        // days) ahead, and -1 neither checks nor writes.
        qint64 nextAfter; // -1: not written
    } cases[] = {
        {-1, 0, now, false, -1},
        {QVariant(), QVariant(), now, true, now + 86400},
        {0, now, now, true, now + 86400},
        {1, now - 5, now, true, now + 604800},
        {7, 0, now, true, now + 86400},
        {0, now + 1, now, false, -1},
        // A stored time beyond 2038 is read whole: not due yet.
        {0, after2038, now, false, -1},
        // A start after 2038 stores the next time beyond 32 bits.
        {1, 0, after2038, true, after2038 + 604800},
    };
    for (const auto& c : cases) {
        auto profile = CRegistry::profile();
        // The Options group is cleared for each case so a value from the previous case cannot
        // carry over.
        profile->remove(QStringLiteral("Options"));
        if (c.every.isValid())
            profile->setValue(QStringLiteral("Options/CheckForUpdates"), c.every);
        if (c.next.isValid())
            profile->setValue(QStringLiteral("Options/NextCheckForUpdates"), c.next);
        profile->sync();

        DocumentPropertyAccess properties;
        CTarnwickApp app(properties);
        QList<bool> runs;
        // The starter is replaced by a recorder, so a due check shows up as exactly one
        // non-interactive start instead of a real check.
        app.setUpdateCheckStarter([&](bool interactive) { runs.append(interactive); });
        app.ScheduleUpdateCheck(c.now);
        SCOPED_TRACE(c.every.toString().toStdString() + " " + c.next.toString().toStdString());
        EXPECT_EQ(runs, c.checks ? QList<bool>{false} : QList<bool>{});
        auto after = CRegistry::profile();
        if (c.nextAfter >= 0)
            EXPECT_EQ(after->value(QStringLiteral("Options/NextCheckForUpdates")).toLongLong(), c.nextAfter);
        else
            EXPECT_EQ(after->value(QStringLiteral("Options/NextCheckForUpdates")), c.next);
    }
}

TEST_F(AppObjectTest, OptionDefaultsKeepWhatIsStored)
{
    // Only UFTitle is stored beforehand; EnsureOptionDefaults must keep its 0, while the missing
    // keys get their defaults, and the fallback 9 tells a missing key apart from a stored one.
    CRegistry::WriteProfileValue(QStringLiteral("Options"), QStringLiteral("UFTitle"), 0);
    CTarnwickApp::EnsureOptionDefaults();
    EXPECT_EQ(CRegistry::GetProfileInt(QStringLiteral("Options"), QStringLiteral("UFTitle"), 9), 0);
    EXPECT_EQ(CRegistry::GetProfileInt(QStringLiteral("Options"), QStringLiteral("UFAuthor"), 9), 1);
    EXPECT_EQ(CRegistry::GetProfileInt(QStringLiteral("Options"), QStringLiteral("UFCollections"), 9), 0);
}

TEST_F(AppObjectTest, VersionComesFromTheBuild)
{
    int a = -1, b = -1, c = -1, d = -1;
    GetModuleVersion(a, b, c, d);
    // The expected numbers must match what the build reports, and the string form joins them with
    // dots after the given prefix.
    EXPECT_EQ((QList<int>{a, b, c, d}), (QList<int>{1, 0, 1817, 57225}));
    EXPECT_EQ(GetModuleVersionString(QStringLiteral("v")), QStringLiteral("v1.0.1817.57225"));
}

TEST_F(AppObjectTest, AssistantIsStartedFromTheGivenFolderOnly)
{
    StubAssistant stub(home.filePath("bin"));
    EXPECT_TRUE(CTarnwickApp::StartAssistant(stub.folder));
    // The assistant starts asynchronously, so the test polls for up to 5 s for the stub to record
    // its start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stub.starts() == 1; }, 5000));
    EXPECT_EQ(stub.lines(), "started " + QFileInfo(stub.folder).canonicalFilePath().toUtf8() + '\n');
    // Once it has ended, it is not left behind as a zombie of this process.
    ASSERT_TRUE(QTest::qWaitFor([&] { return zombieChildren() == 0; }, 5000));
    // Nothing there: nothing started, nothing searched for.
    EXPECT_FALSE(CTarnwickApp::StartAssistant(home.filePath("empty")));
}

TEST_F(AppObjectTest, ActivationFileQuotesTheProgramPath)
{
    EXPECT_EQ(ActivationFile::path(), home.filePath("data/dbus-1/services/Tarnwick.Application.service"));
    // The path is wrapped in double quotes and its own quotes are backslash-escaped, so spaces and
    // quotes survive in the Exec line.
    EXPECT_EQ(ActivationFile::contents(QStringLiteral("/opt/my \"apps\"/PellamDocument")),
              QStringLiteral("[D-BUS Service]\nName=Tarnwick.Application\n"
                             "Exec=\"/opt/my \\\"apps\\\"/PellamDocument\" -Embedding\n"));
    EXPECT_TRUE(ActivationFile::write(QStringLiteral("/opt/PellamDocument")));
    EXPECT_TRUE(QFile::exists(ActivationFile::path()));

    // Written again only when its text changes: every write makes the bus daemon reload.
    const QDateTime old(QDate(2001, 1, 1), QTime(0, 0));
    // The first pass writes the same program again and must leave the file alone; the second names
    // another program and must rewrite it.
    for (const auto& [program, rewritten] :
         {std::pair{"/opt/PellamDocument", false}, std::pair{"/usr/bin/PellamDocument", true}}) {
        {
            QFile file(ActivationFile::path());
            // The file is opened because setFileTime works only on an open file; the old time
            // makes any rewrite visible as a changed modification time.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        EXPECT_TRUE(ActivationFile::write(QLatin1String(program)));
        EXPECT_EQ(QFileInfo(ActivationFile::path()).lastModified() != old, rewritten) << program;
        QFile file(ActivationFile::path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(file.readAll()), ActivationFile::contents(QLatin1String(program)));
    }
    EXPECT_TRUE(ActivationFile::remove());
    EXPECT_FALSE(QFile::exists(ActivationFile::path()));
    // Removing a file that is already gone still reports success.
    EXPECT_TRUE(ActivationFile::remove());
}

TEST_F(AppObjectTest, WithoutASessionBusTheLockFileDecides)
{
    // A connection by an unregistered name is never connected, which forces SingleInstance onto
    // the lock file.
    const QDBusConnection noBus(QStringLiteral("no such connection"));
    ASSERT_FALSE(noBus.isConnected());
    // Held by unique_ptr so the first instance can be destroyed mid-test, releasing the lock for
    // the third.
    auto first = std::make_unique<SingleInstance>(noBus);
    EXPECT_TRUE(first->claim());
    EXPECT_FALSE(first->usesBus());
    EXPECT_TRUE(QFile::exists(home.filePath(
        "data/Pellam Software/Pellam Document/{6AA247BC-890B-4ad2-AB3A-F3FE55779166-pellam}.lock")));
    SingleInstance second(noBus);
    EXPECT_FALSE(second.claim());
    EXPECT_FALSE(second.handOver(QStringLiteral("PellamDocument"), 1, 0));
    first.reset();
    SingleInstance third(noBus);
    EXPECT_TRUE(third.claim());
}

} // namespace
