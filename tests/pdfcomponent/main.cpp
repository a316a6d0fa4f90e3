#include <QGuiApplication>

#include <gtest/gtest.h>

// New documents draw text, which needs the GUI's font database (offscreen in the harness).
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
