// main() of the widget tests: the program's application object, no display.
#include "forms/application.h"
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    // Listing the tests must not need a display either.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    forms::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
