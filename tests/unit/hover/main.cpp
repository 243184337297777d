#include "forms/application.h"
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    // Widget tests need no display; listing the tests must not need one either.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    forms::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
