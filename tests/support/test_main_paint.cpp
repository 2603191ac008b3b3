// Test entry of the widget-free painting layers: one QGuiApplication (offscreen unless a display is asked
// for) around GoogleTest. Suites that use it link no widgets.

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <csignal>

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
