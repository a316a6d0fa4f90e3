// Under the private session bus, with the real assistant program: libraries left open when the
// program ends reopen at its next start, those closed by their window do not.

#include "BrowserTestHost.h"
#include "LibraryFixture.h"

#include "LibraryProgram.h"
#include "Platform/bus/AssistantLink.h"
#include "Platform/bus/BusNames.h"
#include "frame/ChildFrame.h"

#include "Platform/pdf/PdfComponentRegistry.h"
#include "browser/document/LibraryDoc.h"
#include "browser/window/LibraryView.h"
#include "command/CommandIds.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Query.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <unistd.h>

namespace {

// Polls done, letting queued events and bus replies run in slices of up to 50 ms between checks,
// and returns false once more than ms milliseconds have passed; with the default, a condition
// still false after 15 seconds fails the caller.
bool WaitFor(const std::function<bool()>& done, int ms = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Sorted so tests can compare against a fixed list whatever order the windows were opened in;
// sub-windows that are not child frames, or that hold no library document, are left out.
QStringList OpenPaths(CMainFrame& frame)
{
    QStringList paths;
    for (QMdiSubWindow* window : frame.mdiArea()->subWindowList()) {
        auto* child = qobject_cast<CChildFrame*>(window);
        if (auto* doc = child ? qobject_cast<CLibraryDoc*>(child->document()) : nullptr)
            paths << doc->Path();
    }
    paths.sort();
    return paths;
}

void DropProgram(std::unique_ptr<LibraryProgram>& program)
{
    // Ending the program: its windows go without reporting their libraries closed.
    program->frame->close();
    // Runs the deferred deletions the close queued while the program object still exists, before
    // that object itself is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    program.reset();
}

class ReopenBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            GTEST_SKIP() << "no session bus";
        // The real assistant is started from the build folder; without a bus, or without the
        // assistant built, the test is skipped rather than failed.
        const QString program = QStringLiteral(PELLAM_BIN_DIR "/PellamDocumentAssistant");
        if (!QFileInfo::exists(program))
            GTEST_SKIP() << "the assistant is not built";
        // The assistant keeps its list under the data folder: the test's own, not the user's.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, QFile::encodeName(dir.path() + '/' + QString::fromLatin1(name)));
        // The program's service name is held for the whole test and given up again in TearDown.
        ASSERT_TRUE(bus.registerService(TarnwickBus::kApplicationService));
        PdfComponentRegistry::Register(PdfComponentRegistry::kPdfLibraryProgId,
                                       [] { return std::make_unique<QObject>(); });
        assistant.setProgram(program);
        assistant.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Started only after the XDG variables were set, so the child process inherits them and
        // keeps its list in the test's temporary folder.
        assistant.start();
        // SetUp returns only once the assistant's service is on the bus, so each test begins
        // against a running assistant.
        ASSERT_TRUE(
            WaitFor([&] { return bus.interface()->isServiceRegistered(TarnwickBus::kAssistantService); }));
    }
    void TearDown() override
    {
        if (program)
            DropProgram(program);
        // A folder a test made read-only is emptied with the rest.
        QFile::setPermissions(dir.path() + "/readonly",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        assistant.terminate();
        assistant.waitForFinished(5000);
        bus.unregisterService(TarnwickBus::kApplicationService);
    }

    // A new main frame, greeted back by the assistant.
    void Start()
    {
        program = std::make_unique<LibraryProgram>(host);
        // Start returns once the handshake's link exists and holds the assistant's address; if
        // that does not happen within 15 seconds, the test fails.
        ASSERT_TRUE(WaitFor([this] {
            AssistantLink* link = program->handshake->link();
            return link && !link->assistantAddress().isEmpty();
        }));
    }

    BrowserTestHost host;
    // A fresh folder per test; the XDG variables and every library file point into it.
    QTemporaryDir dir;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QProcess assistant;
    // Null between DropProgram and the next Start; TearDown drops the program only if a test left
    // it running.
    std::unique_ptr<LibraryProgram> program;
};

TEST_F(ReopenBusTest, LibrariesLeftOpenReopenAtTheNextStart)
{
    const QString kept = dir.path() + "/Kept.twk";
    const QString closed = dir.path() + "/Closed.twk";
    const QString gone = dir.path() + "/Gone.twk";
    for (const QString& path : {kept, closed, gone})
        ASSERT_TRUE(CreateFixtureLibrary(path));

    Start();
    ASSERT_TRUE(program->windows.openLibrary(kept));
    ASSERT_TRUE(program->windows.openLibrary(closed));
    ASSERT_TRUE(program->windows.openLibrary(gone));
    EXPECT_EQ(program->frame->mdiArea()->subWindowList().size(), 3);
    for (QMdiSubWindow* window : program->frame->mdiArea()->subWindowList()) {
        auto* child = qobject_cast<CChildFrame*>(window);
        // Closing this one through its window reports it closed, unlike DropProgram, so it must
        // not come back at the next start.
        if (qobject_cast<CLibraryDoc*>(child->document())->Path() == closed)
            child->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After the deletions run, only the closed library's window is gone.
    EXPECT_EQ(OpenPaths(*program->frame), QStringList({gone, kept}));
    DropProgram(program);
    // A library file that disappeared meanwhile is skipped, not created again.
    ASSERT_TRUE(QFile::remove(gone));

    Start();
    // Kept.twk reopens without being opened by hand, while the removed Gone.twk is neither
    // reopened nor written again.
    ASSERT_TRUE(WaitFor([&] { return OpenPaths(*program->frame) == QStringList({kept}); }))
        << OpenPaths(*program->frame).join(", ").toStdString();
    EXPECT_FALSE(QFile::exists(gone));
    DropProgram(program);

    // The missing one was reported closed and is not listed again.
    Start();
    // A third start still shows Kept.twk alone, so the missing file was dropped from the list
    // after it was skipped once.
    ASSERT_TRUE(WaitFor([&] { return OpenPaths(*program->frame) == QStringList({kept}); }));
}

// What is done to a library between two runs, and what the next start says of it. (A library
// whose file is gone is told too, when the assistant lists it: LibraryOpeningTest.)
struct Damage
{
    const char* name;
    std::function<void(const QString& path)> apply;
    const char* reason; // in the one message of the next start; null: not named
    // Whether the library is open in a window after the next start.
    bool opens;
    // Whether it is still named at the second start after the damage, or was dropped from the list
    // after its first failure.
    bool staysListed;
};

// Replaces the whole file content; an ASSERT failing inside this void helper returns only from the
// helper, not from the test that called it.
void Rewrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Changes only the row in the library's DBVersion table and leaves the SQLite file format as it
// is.
void SetVersion12(const QString& path)
{
    CppSQLite3DB db;
    db.open(path);
    db.Execute(QStringLiteral("update DBVersion set version = 12;"));
    db.close();
}

// The header's write version past what SQLite writes (its read version left at the rollback
// journal's 1).
void SetNewerWriteFormat(const QString& path)
{
    SetVersion12(path);
    {
        CppSQLite3DB db;
        db.open(path);
        {
            // Switching the journal to rollback mode sets both header version bytes to 1; the
            // query object's scope ends before close, so its statement is finished first.
            const CppSQLite3Query mode = db.Query(QStringLiteral("PRAGMA journal_mode = DELETE;"));
        }
        db.close();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Byte 18 of the SQLite header is the write version; writing 3, above the rollback and WAL
    // values, leaves a file SQLite can still read while byte 19 stays at 1.
    ASSERT_TRUE(file.seek(18));
    file.write(QByteArray(1, 3));
}

// The order matters to the test below: "newer" must stay second to last and "schema12" last,
// because the AddFiles checks pick those two by position.
const Damage kDamages[] = {
    {"truncated", [](const QString& p) { ASSERT_TRUE(QFile::resize(p, 3000)); }, "文件库已损坏", false, true},
    {"random",
     [](const QString& p) {
         // 8192 random bytes, so the file no longer holds a SQLite database.
         QByteArray bytes(8192, 0);
         for (char& byte : bytes)
             byte = char(QRandomGenerator::global()->bounded(256));
         Rewrite(p, bytes);
     },
     "不是文件库", false, false},
    {"foreign",
     [](const QString& p) {
         // The old file is removed first, so open makes a new, empty database holding only a table
         // the program does not know.
         ASSERT_TRUE(QFile::remove(p));
         CppSQLite3DB db;
         db.open(p);
         db.Execute(QStringLiteral("create table Notes (x);"));
         db.close();
     },
     "不是文件库", false, false},
    {"readonly",
     [](const QString& p) {
         // Only the folder is made read-only (owner read and search); the test's end or TearDown
         // gives write access back so the temporary folder can be removed.
         ASSERT_TRUE(QFile::setPermissions(QFileInfo(p).path(), QFile::ReadOwner | QFile::ExeOwner));
     },
     "文件夹是只读的", false, true},
    // A file format this SQLite reads but does not write: opened read-only.
    {"newer", SetNewerWriteFormat, "较新版本的程序创建", true, true},
    // A higher schema version alone opens as any library.
    {"schema12", SetVersion12, nullptr, true, true},
};

TEST_F(ReopenBusTest, LibrariesThatCannotBeReopenedAreNamedInOneMessage)
{
    QStringList paths;
    QList<const Damage*> damages;
    for (const Damage& damage : kDamages) {
        if (QLatin1String(damage.name) == QLatin1String("readonly") && geteuid() == 0)
            continue; // file permissions do not bind root
        // Each library gets a folder of its own, so the read-only folder affects no other case.
        const QString folder = dir.path() + "/" + QLatin1String(damage.name);
        ASSERT_TRUE(QDir().mkpath(folder));
        paths << folder + "/" + QLatin1String(damage.name) + ".twk";
        damages << &damage;
        ASSERT_TRUE(CreateFixtureLibrary(paths.last()));
    }
    Start();
    for (const QString& path : paths)
        ASSERT_TRUE(program->windows.openLibrary(path));
    // The damage is done while no program runs, after every library was left open.
    DropProgram(program);
    for (qsizetype i = 0; i < paths.size(); ++i)
        damages[i]->apply(paths[i]);

    // The first start meets every damaged library; the second shows which ones the first start
    // dropped from the list.
    for (const bool firstStart : {true, false}) {
        host.messages.clear();
        Start();
        // All the failures of one start are reported together, so exactly one message is awaited.
        ASSERT_TRUE(WaitFor([&] { return host.messages.size() == 1; })) << firstStart;
        const QString message = host.messages.first();
        QStringList opened;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const Damage& damage = *damages[i];
            // For example, at the second start "truncated" is named because it stays listed while
            // "random" is not, and "schema12" is never named because its reason is null.
            const bool named = damage.reason && (firstStart || damage.staysListed);
            EXPECT_EQ(message.contains(paths[i]), named) << damage.name << " " << message.toStdString();
            if (named) {
                EXPECT_TRUE(message.contains(QString::fromUtf8(damage.reason))) << damage.name;
            }
            if (damage.opens)
                opened << paths[i];
        }
        opened.sort();
        ASSERT_TRUE(WaitFor([&] { return OpenPaths(*program->frame) == opened; }))
            << OpenPaths(*program->frame).join(", ").toStdString();
        // damages.size() - 2 is the "newer" library, opened read-only so AddFiles is off, and the
        // last is "schema12", which allows it; the root skip drops only "readonly", so these
        // positions still hold.
        EXPECT_FALSE(program->registry.find(paths[damages.size() - 2])->StateOf(Cmd::AddFiles).enabled);
        EXPECT_TRUE(program->registry.find(paths.last())->StateOf(Cmd::AddFiles).enabled);
        DropProgram(program);
    }
    if (geteuid() != 0)
        QFile::setPermissions(dir.path() + "/readonly",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(ReopenBusTest, AnAssistantThatStartsLaterIsGreetedAgain)
{
    // The assistant from SetUp is stopped and awaited off the bus, so the program comes up with
    // nobody to greet.
    assistant.terminate();
    assistant.waitForFinished(5000);
    ASSERT_TRUE(
        WaitFor([&] { return !bus.interface()->isServiceRegistered(TarnwickBus::kAssistantService); }));
    program = std::make_unique<LibraryProgram>(host);
    const QString path = dir.path() + "/Late.twk";
    ASSERT_TRUE(CreateFixtureLibrary(path));
    ASSERT_TRUE(program->windows.openLibrary(path));

    // Started again while the library is open; the greeting must still reach the new assistant.
    assistant.start();
    ASSERT_TRUE(WaitFor([this] {
        AssistantLink* link = program->handshake->link();
        return link && !link->assistantAddress().isEmpty();
    }));
    DropProgram(program);
    // A fresh start that reopens Late.twk shows that the late assistant received the open library.
    Start();
    ASSERT_TRUE(WaitFor([&] { return OpenPaths(*program->frame) == QStringList({path}); }));
}

} // namespace
