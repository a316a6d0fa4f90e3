#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

// Every browser test runs with a widget application, in a time zone eight hours east of UTC (as
// the program's users) and with data, settings and thumbnail folders of its own.
int main(int argc, char** argv)
{
    qputenv("TZ", "CST-8");
    tzset();
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + "/cache"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
