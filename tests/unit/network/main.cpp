#include "netns.h"
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

bool inPrivateNetwork = false;

int main(int argc, char **argv) {
    // A network namespace of our own, with nothing in it: the tests build the
    // links and routes they need. Only root may make one.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::string_view(argv[i]) == "--gtest_list_tests";
    if (!listing && geteuid() == 0)
        inPrivateNetwork = unshare(CLONE_NEWNET) == 0;
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
