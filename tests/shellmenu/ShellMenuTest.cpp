/*
 * Checks the shell menu logic: which files count as convertible, how InvokeCommand turns a verb
 * and a selection into calls on the main program over a private D-Bus, and how ShellRegistration
 * writes and removes its menu files. FakeApplication exports Show, AddFile and ConvertToPDF on a
 * thread and connection of its own. It records each call and can answer a chosen call with an
 * error. startServer is called only by tests that need the program, so one test can first run with
 * nothing on the bus.
 */
#include "Shell/ShellMenu.h"
#include "Shell/ShellRegistration.h"
#include "Shell/TarnwickDispatch.h"

#include "Platform/bus/BusNames.h"
#include "PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The main program as the menu sees it: records every call in order.
class FakeApplication : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Tarnwick.Application")
public:
    // Returns a copy taken under the lock, because calls are recorded on the server thread while
    // the test reads them on its own.
    QStringList calls()
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    // Returned by every AddFile; 0 lets a test reach the program yet have nothing added.
    int addResult = 1;
    // When set, a recorded call that starts with this text gets an error reply instead of its
    // return value.
    QString failOn;
    // The error the failing call answers with.
    QString failName = QStringLiteral("org.freedesktop.DBus.Error.Failed");
    QString failText = QStringLiteral("refused");

public Q_SLOTS:
    Q_SCRIPTABLE void Show() { record(QStringLiteral("Show")); }
    Q_SCRIPTABLE int AddFile(const QString& file)
    {
        record(QStringLiteral("AddFile ") + file);
        return addResult;
    }
    Q_SCRIPTABLE int ConvertToPDF(const QString& files)
    {
        record(QStringLiteral("ConvertToPDF ") + files);
        return 0;
    }

private:
    // record runs inside the slots during the bus call, which is where QDBusContext can send an
    // error reply.
    void record(const QString& call)
    {
        {
            // The inner scope releases the lock before any error reply is sent.
            QMutexLocker lock(&m_mutex);
            m_calls << call;
        }
        if (!failOn.isEmpty() && call.startsWith(failOn))
            sendErrorReply(failName, failText);
    }
    QMutex m_mutex;
    QStringList m_calls;
};

class ShellMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty address means the private bus did not start, and nothing below could work.
        ASSERT_FALSE(bus.address().isEmpty());
        client = bus.connect(QStringLiteral("menu-client"));
    }
    // The fake program answers on a thread of its own, as another process would.
    void startServer()
    {
        // The service name is owned before the object is registered, and fake moves to the started
        // thread, so its slots run there.
        server = bus.connect(QStringLiteral("menu-server"));
        ASSERT_TRUE(bus.own(server, TarnwickBus::kApplicationService));
        thread.start();
        fake.moveToThread(&thread);
        ASSERT_TRUE(server.registerObject(TarnwickBus::kApplicationPath, &fake,
                                          QDBusConnection::ExportScriptableSlots));
    }
    void TearDown() override
    {
        // The thread is stopped and joined before the members are destroyed, so fake is not in use
        // while it goes away.
        thread.quit();
        thread.wait();
    }

    PrivateBus bus;
    // QDBusConnection has no default constructor, so these hold a placeholder name until SetUp and
    // startServer assign real connections.
    QDBusConnection client{QStringLiteral("none")};
    QDBusConnection server{QStringLiteral("none")};
    QThread thread;
    FakeApplication fake;
};

TEST(ShellMenuExtensions, ConvertibleFilesByTheirExactExtension)
{
    struct Case
    {
        const char* path;
        bool convertible;
    };
    // Matching uses the exact extension after the last dot: 'A.DOC' fails on case, 'b.docx.bak' on
    // its last extension, while '.doc' alone and 'b.c.odt' both match.
    const Case cases[] = {{"/a/b.doc", true},  {"/a/b.xlsx", true},      {"/a/b.jpeg", true},
                          {"/a/b.txt", true},  {"/a/b.pdf", false},      {"/a/A.DOC", false},
                          {"/a/b", false},     {"/a/b.docx.bak", false}, {"/a/.doc", true},
                          {"/a/b.c.odt", true}};
    for (const Case& c : cases)
        EXPECT_EQ(ShellMenu::IsConvertibleFile(QString::fromUtf8(c.path)), c.convertible) << c.path;
    // The list holds 43 extensions, none of them .pdf.
    EXPECT_EQ(ShellMenu::ConvertibleExtensions().size(), 43);
    EXPECT_FALSE(ShellMenu::ConvertibleExtensions().contains(QStringLiteral(".pdf")));
    // A folder is not a convertible file.
    EXPECT_FALSE(ShellMenu::IsConvertibleFile(QDir::tempPath()));
    // An empty selection enables conversion, but a single non-convertible file in a selection
    // disables it.
    EXPECT_TRUE(ShellMenu::ConvertEnabled({}));
    EXPECT_TRUE(ShellMenu::ConvertEnabled({QStringLiteral("/a.doc"), QStringLiteral("/b.txt")}));
    EXPECT_FALSE(ShellMenu::ConvertEnabled({QStringLiteral("/a.doc"), QStringLiteral("/c.pdf")}));
}

TEST_F(ShellMenuTest, AddingShowsOnceThenAddsEachPathInOrder)
{
    startServer();
    CTarnwickDispatch dispatch(client);
    // A folder and a PDF are added as well, so adding does not filter by extension; Show goes out
    // once before the first AddFile.
    const ShellMenu::Outcome outcome = ShellMenu::InvokeCommand(
        ShellMenu::AddVerb,
        {QStringLiteral("/x/a.doc"), QStringLiteral("/x/b folder"), QStringLiteral("/x/c.pdf")}, dispatch);
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.added, 3);
    EXPECT_EQ(fake.calls(),
              (QStringList{QStringLiteral("Show"), QStringLiteral("AddFile /x/a.doc"),
                           QStringLiteral("AddFile /x/b folder"), QStringLiteral("AddFile /x/c.pdf")}));
}

TEST_F(ShellMenuTest, ConvertingSendsOneJoinedCallAndRefusesTheSeparatorInAPath)
{
    startServer();
    CTarnwickDispatch dispatch(client);
    // The three paths go out as one ConvertToPDF argument joined by '####', after a single Show.
    ShellMenu::Outcome outcome = ShellMenu::InvokeCommand(
        ShellMenu::ConvertVerb,
        {QStringLiteral("/x/a.doc"), QStringLiteral("/x/b.txt"), QStringLiteral("/x/c.png")}, dispatch);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(fake.calls(), (QStringList{QStringLiteral("Show"),
                                         QStringLiteral("ConvertToPDF /x/a.doc####/x/b.txt####/x/c.png")}));

    // A path that holds the separator could not be split apart again, so it is refused before any
    // call, as is a selection with a PDF.
    outcome = ShellMenu::InvokeCommand(ShellMenu::ConvertVerb, {QStringLiteral("/x/a####b.doc")}, dispatch);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.message.isEmpty());
    outcome = ShellMenu::InvokeCommand(ShellMenu::ConvertVerb, {QStringLiteral("/x/a.pdf")}, dispatch);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(fake.calls().size(), 2); // nothing more was called
}

TEST_F(ShellMenuTest, FailuresAreToldNotReportedAsSuccess)
{
    {
        // Used in its own scope before startServer, while nothing owns the service name.
        CTarnwickDispatch dispatch(client);
        const ShellMenu::Outcome outcome =
            ShellMenu::InvokeCommand(ShellMenu::AddVerb, {QStringLiteral("/x/a.doc")}, dispatch);
        EXPECT_FALSE(outcome.ok); // no program on the bus
        EXPECT_FALSE(outcome.message.isEmpty());
    }
    startServer();
    CTarnwickDispatch dispatch(client);
    // AddFile returning 0 is a failure even though the bus call itself succeeded.
    fake.addResult = 0;
    ShellMenu::Outcome outcome =
        ShellMenu::InvokeCommand(ShellMenu::AddVerb, {QStringLiteral("/x/a.doc")}, dispatch);
    EXPECT_FALSE(outcome.ok); // reached, but nothing was added
    EXPECT_FALSE(outcome.message.isEmpty());

    fake.addResult = 1;
    // Failing on the second path stops the run: the calls end at b.doc and c.doc is never sent.
    fake.failOn = QStringLiteral("AddFile /x/b");
    outcome = ShellMenu::InvokeCommand(
        ShellMenu::AddVerb,
        {QStringLiteral("/x/a.doc"), QStringLiteral("/x/b.doc"), QStringLiteral("/x/c.doc")}, dispatch);
    EXPECT_FALSE(outcome.ok);
    const QStringList calls = fake.calls();
    // Only the last three calls are compared because this test's earlier invocations recorded
    // calls too.
    EXPECT_EQ(calls.mid(calls.size() - 3),
              (QStringList{QStringLiteral("Show"), QStringLiteral("AddFile /x/a.doc"),
                           QStringLiteral("AddFile /x/b.doc")}));
}

TEST_F(ShellMenuTest, AConversionTheProgramRefusesTellsTheProgramsReason)
{
    startServer();
    CTarnwickDispatch dispatch(client);
    fake.failOn = QStringLiteral("ConvertToPDF");
    // Only an error with this name has its text passed through as the outcome message.
    fake.failName = TarnwickBus::kRefusedError;
    fake.failText = QStringLiteral("“将文件转换为 PDF 并添加到库”对话框已经打开。");
    ShellMenu::Outcome outcome =
        ShellMenu::InvokeCommand(ShellMenu::ConvertVerb, {QStringLiteral("/x/a.doc")}, dispatch);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, fake.failText);
    // Any other error still says that the program could not be reached.
    fake.failName = QStringLiteral("org.freedesktop.DBus.Error.Failed");
    outcome = ShellMenu::InvokeCommand(ShellMenu::ConvertVerb, {QStringLiteral("/x/a.doc")}, dispatch);
    EXPECT_FALSE(outcome.ok);
    // The message then comes from the menu side, not from the program's text.
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("无法连接"))) << outcome.message.toStdString();
}

class ShellRegistrationTest : public ::testing::Test
{
protected:
    // Menu files go under the temporary folder and disappear with it.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", saved); }
    QTemporaryDir home;
    QByteArray saved;
};

TEST_F(ShellRegistrationTest, RegisterWritesTheMenusAndUnregisterRemovesThem)
{
    // A stand-in for the menu program that writes down its arguments, one a line.
    const QString program = home.filePath(QStringLiteral("my \"apps\" $HOME/it's/PellamDocumentShell"));
    QDir().mkpath(QFileInfo(program).path());
    const QString argsFile = home.filePath(QStringLiteral("args.txt"));
    {
        QFile stub(program);
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        // The stub writes each argument it gets to argsFile, one per line.
        stub.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n")
                       .arg(argsFile)
                       .toUtf8());
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The program path contains double quotes, a '$', a single quote and spaces, so Register must
    // quote it in every file it writes; calling it twice must also succeed.
    ASSERT_TRUE(ShellRegistration::Register(program));
    ASSERT_TRUE(ShellRegistration::Register(program)); // twice is once
    // Later checks pick files by index: 0 is checked by the validator, 2 for extensions and Exec,
    // and 4 is the executable script.
    for (const QString& file : ShellRegistration::Files())
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();

    // The Nautilus script hands the selection over untouched.
    const QString script = ShellRegistration::Files().at(4);
    EXPECT_TRUE(QFileInfo(script).isExecutable());
    QProcess run;
    // The expected output shows 'convert', then '--', then each path unchanged, spaces, '$' and
    // quote included.
    run.start(script, {QStringLiteral("/x/a b.doc"), QStringLiteral("/x/$c's.txt")});
    ASSERT_TRUE(run.waitForFinished(10000));
    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), QStringLiteral("convert\n--\n/x/a b.doc\n/x/$c's.txt\n"));

    // The KDE service menu is a desktop entry of type Service: the validator's only complaints may
    // be about keys that it knows for applications alone.
    if (!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty()) {
        // Runs only when desktop-file-validate is installed; stdout and stderr are read together,
        // and every line must be about the Service type.
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {ShellRegistration::Files().at(0)});
        ASSERT_TRUE(validate.waitForFinished(10000));
        const QStringList lines =
            QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError())
                .split('\n', Qt::SkipEmptyParts);
        for (const QString& line : lines)
            EXPECT_TRUE(line.contains(QStringLiteral("the type is \"Service\""))) << line.toStdString();
    }
    // A failed open leaves the text empty, so both checks below fail.
    const QString nemo = QString::fromUtf8([&] {
        QFile f(ShellRegistration::Files().at(2));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    // Extensions must begin with doc and xls in a ';'-separated list, and Exec must start with a
    // double quote.
    EXPECT_TRUE(nemo.contains(QStringLiteral("Extensions=doc;xls;")));
    EXPECT_TRUE(nemo.contains(QStringLiteral("Exec=\"")));

    // Every listed file must be removed, and a second call with nothing left must still return
    // true.
    ASSERT_TRUE(ShellRegistration::Unregister());
    for (const QString& file : ShellRegistration::Files())
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_TRUE(ShellRegistration::Unregister());
}

} // namespace

int main(int argc, char** argv)
{
    // The application object exists before any test, as the D-Bus connections need one.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "ShellMenuTest.moc"
