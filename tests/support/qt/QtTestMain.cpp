// main() of test programs that need Qt widgets: the application object lives for the whole run and goes
// before the static objects of Qt and the tests. Tests draw off-screen unless told otherwise.
#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
