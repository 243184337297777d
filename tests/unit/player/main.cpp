/*
 * Starts GoogleTest after the forms::Application that the tests' widgets need.
 */
#include "forms/application.h"
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    forms::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
