#include <QGuiApplication>

#include <gtest/gtest.h>

// New documents draw text, which needs the GUI's font database; no window is ever shown, so
// the offscreen platform serves also where the harness did not choose it (test listing).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
