// Owns org.freedesktop.FileManager1 on the test bus, standing in for the file manager.
#include "Platform/shell/DesktopShell.h"

#include <QDBusConnection>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Answers ShowItems on the bus and keeps every URI it receives, so the test can see which file was
// asked for.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public Q_SLOTS:
    // Exported through ExportScriptableSlots; the second argument is ignored.
    Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString&) { shown << uris; }
};

TEST(ShowInFolderSerialTest, TheFileManagerShowsTheFileSelected)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    QTemporaryDir home;
    const QString path = home.filePath("报告 1.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    FakeFileManager manager;
    // A separate named connection registers the object and the service, and is closed by that name
    // at the end.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "filemanager");
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/FileManager1", &manager,
                                   QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.FileManager1"));

    // A missing file must send nothing, or the first recorded URI would not be the real file.
    EXPECT_FALSE(ShowInFolder(home.filePath("missing.pdf")));
    EXPECT_TRUE(ShowInFolder(path));
    // The call can arrive after ShowInFolder returns, so the test polls for up to five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.shown.size() == 1; }, 5000));
    EXPECT_EQ(QUrl(manager.shown[0]).toLocalFile(), path);

    bus.unregisterService("org.freedesktop.FileManager1");
    QDBusConnection::disconnectFromBus("filemanager");
}

} // namespace

#include "ShowInFolderSerialTest.moc"
