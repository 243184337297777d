// The connectivity query against the real kernel, in a network namespace of
// the test's own: links (veth pairs, both ends up for a carrier) and routes
// are made with ip(8), and the answer must follow each change.
#include "forms/runtime_error.h"
#include "netns.h"
#include "network/connectivity.h"
#include <QElapsedTimer>
#include <QThread>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <cstddef>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

int ip(const std::string &args) { return std::system(("ip " + args + " >/dev/null 2>&1").c_str()); }

int32_t query() {
    uint32_t flags = 99;
    const int32_t a = network::InternetGetConnectedState(&flags, 0);
    EXPECT_EQ(flags, 0u);
    return a;
}

// The kernel has sent its events when ip(8) returns, and the watcher takes
// them as they come: the answer must turn to the expected one and stay.
::testing::AssertionResult answers(int32_t expected) {
    QElapsedTimer t;
    t.start();
    int32_t a = query();
    while (a != expected && t.elapsed() < 2000) {
        QThread::msleep(1);
        a = query();
    }
    if (a != expected)
        return ::testing::AssertionFailure() << "answers " << a << ", not " << expected;
    QThread::msleep(30);
    a = query();
    if (a != expected)
        return ::testing::AssertionFailure() << "answered " << expected << " for a moment, then " << a;
    return ::testing::AssertionSuccess();
}

class Connectivity : public ::testing::Test {
protected:
    void SetUp() override {
        if (!inPrivateNetwork)
            GTEST_SKIP() << "needs root, for a network namespace of its own";
        cleanUp();
        ASSERT_TRUE(answers(0)) << "an empty namespace has no default route";
    }
    void TearDown() override {
        if (inPrivateNetwork)
            cleanUp();
    }
    static void cleanUp() {
        for (const char *link : {"d0", "d1", "v0"})
            ip(std::string("link del ") + link);
        ip("-4 route flush exact 0/0 table all");
        ip("-6 route flush exact ::/0 table all");
    }
};

struct Step {
    const char *command; // arguments of ip(8)
    int32_t expected;    // the answer after it
};
struct Scenario {
    const char *name;
    std::vector<Step> steps;
};

void PrintTo(const Scenario &s, std::ostream *os) { *os << s.name; }

const Scenario scenarios[] = {
    {"DefaultRouteComesAndGoes",
     {{"link add d0 type veth peer name e0", 0}, {"link set e0 up", 0}, {"link set d0 up", 0}, {"route add 10.0.0.0/8 dev d0", 0},
      {"route add default dev d0", 1}, {"route del default", 0}, {"route add default dev d0", 1},
      {"link del d0", 0}}},
    {"IPv6DefaultAlone",
     {{"link add d0 type veth peer name e0", 0}, {"link set e0 up", 0}, {"link set d0 up", 0}, {"-6 route add default dev d0", 1},
      {"-6 route del default dev d0", 0}}},
    {"DefaultsThatLeadNowhere",
     {{"route add unreachable default", 0}, {"-6 route add blackhole default", 0},
      {"route add prohibit default table 100", 0}}},
    // A veth end is up but has no carrier while its peer is down.
    {"LinkWithoutCarrier",
     {{"link add v0 type veth peer name v1", 0}, {"link set v0 up", 0}, {"route add default dev v0", 0},
      {"link set v1 up", 1}, {"link set v1 down", 0}, {"link set v1 up", 1}}},
    // The kernel drops IPv4 routes of a link that goes down without telling
    // anyone: when the link comes back the route is gone.
    {"LinkDownDropsItsRoutesSilently",
     {{"link add d0 type veth peer name e0", 0}, {"link set e0 up", 0}, {"link set d0 up", 0}, {"route add default dev d0", 1},
      {"link set d0 down", 0}, {"link set d0 up", 0}, {"route add default dev d0", 1}}},
    {"MultipathNeedsOneWayUp",
     {{"link add d0 type veth peer name e0", 0}, {"link set e0 up", 0}, {"link add d1 type veth peer name e1", 0}, {"link set e1 up", 0}, {"link set d0 up", 0},
      {"link set d1 up", 0}, {"route add default nexthop dev d0 nexthop dev d1", 1},
      {"link set d0 down", 1}, {"link set d1 down", 0}}},
    {"DefaultInAnotherTable",
     {{"link add d0 type veth peer name e0", 0}, {"link set e0 up", 0}, {"link set d0 up", 0}, {"route add default dev d0 table 100", 1},
      {"route del default table 100", 0}}},
};

class Follows : public Connectivity, public ::testing::WithParamInterface<Scenario> {};

TEST_P(Follows, EachStep) {
    for (const Step &step : GetParam().steps) {
        ASSERT_EQ(ip(step.command), 0) << "ip " << step.command;
        EXPECT_TRUE(answers(step.expected)) << "after ip " << step.command;
    }
}

INSTANTIATE_TEST_SUITE_P(Kernel, Follows, ::testing::ValuesIn(scenarios),
                         [](const auto &info) { return std::string(info.param.name); });

// Holds the one other thread of this process, the watcher's, still for as
// long as it lives: a child process stops it with ptrace and lets it go at
// the end. Meanwhile the kernel's events pile up on its socket.
class WatcherHeld {
public:
    WatcherHeld() {
        for (const QString &name : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (name.toInt() != getpid())
                tid_ = name.toInt();
        int held[2], done[2];
        if (tid_ == 0 || pipe(held) != 0 || pipe(done) != 0)
            return;
        child_ = fork();
        if (child_ == 0) {
            close(held[0]);
            close(done[1]);
            char c = ptrace(PTRACE_SEIZE, tid_, nullptr, nullptr) == 0 &&
                             ptrace(PTRACE_INTERRUPT, tid_, nullptr, nullptr) == 0 &&
                             waitpid(tid_, nullptr, __WALL) == tid_
                         ? 'y'
                         : 'n';
            if (write(held[1], &c, 1) == 1)
                c = read(done[0], &c, 1);
            _exit(0); // the thread goes on when its tracer is gone
        }
        close(held[1]);
        close(done[0]);
        char c = 'n';
        holding_ = child_ > 0 && read(held[0], &c, 1) == 1 && c == 'y';
        close(held[0]);
        release_ = done[1];
    }
    ~WatcherHeld() {
        if (release_ >= 0)
            close(release_);
        if (child_ > 0)
            waitpid(child_, nullptr, 0);
    }
    bool holding() const { return holding_; }

private:
    pid_t tid_ = 0, child_ = -1;
    int release_ = -1;
    bool holding_ = false;
};

// More events than the socket can queue while the watcher cannot read: the
// kernel drops the rest, the one default route that counts among them, and
// says so once; the tables must then be read afresh.
TEST_F(Connectivity, FollowsWhenTheKernelDroppedEvents) {
    ASSERT_EQ(ip("link add d0 type veth peer name e0"), 0);
    ASSERT_EQ(ip("link set e0 up"), 0);
    ASSERT_EQ(ip("link set d0 up"), 0);
    ASSERT_TRUE(answers(0));
    const QString batch = QDir::temp().filePath(QStringLiteral("tolmek-flood-%1").arg(getpid()));
    for (auto [verb, expected] : {std::pair{"add", 1}, std::pair{"del", 0}}) {
        QFile f(batch);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 5000; ++i)
            f.write(QStringLiteral("route %1 10.1.%2.%3/32 dev d0\n").arg(QLatin1String(verb)).arg(i >> 8).arg(i & 255).toLatin1());
        f.write(QStringLiteral("route %1 default dev d0\n").arg(QLatin1String(verb)).toLatin1());
        f.close();
        {
            WatcherHeld held;
            if (!held.holding())
                GTEST_SKIP() << "cannot hold a thread still here (ptrace)";
            ASSERT_EQ(ip("-batch " + batch.toStdString()), 0);
        }
        EXPECT_TRUE(answers(expected)) << verb;
    }
    QFile::remove(batch);
}

// Forbids routing sockets, as some sandboxes do, then asks; exits 0 when the
// query failed with the run-time error it should.
[[noreturn]] void askInASandboxWithoutRoutingSockets(uint32_t arch) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_NETLINK, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAFNOSUPPORT),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        std::exit(4);
    uint32_t flags = 0;
    try {
        network::InternetGetConnectedState(&flags, 0);
    } catch (const forms::RuntimeError &e) {
        std::fprintf(stderr, "%d %s\n", e.number(), qPrintable(e.text()));
        std::exit(e.number() == forms::err::DllLoad ? 0 : 2);
    }
    std::exit(3);
}

// Whether or not the process has a namespace of its own: the query is a
// run-time error that says why.
TEST(ConnectivityBinding, ARoutingSocketThatCannotBeOpenedIsARunTimeError) {
#if defined(__x86_64__)
    EXPECT_EXIT(askInASandboxWithoutRoutingSockets(AUDIT_ARCH_X86_64), ::testing::ExitedWithCode(0),
                "48 The connection state cannot be read: cannot open a routing socket: "
                "Address family not supported");
#else
    GTEST_SKIP() << "the sandbox's filter is written for x86-64";
#endif
}

} // namespace
