#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // mpv parses numbers in the C locale
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
