// main() of test programs that need Qt widgets: the application object lives for the whole run and goes
// before the static objects of Qt and the tests.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
