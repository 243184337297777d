// Connected means a default route (IPv4 or IPv6) over an interface that is up
// and has its carrier. The program asks on every millisecond tick, so the
// answer lives in memory: worked out from a dump of the kernel's links and
// routes, and worked out again whenever an rtnetlink event says a link or a
// default route changed. The events are waited for on a thread, so the UI
// thread's event loop has no socket more to poll every millisecond.
#include "connectivity.h"
#include "forms/runtime_error.h"
#include <atomic>
#include <cerrno>
#include <cstring>
#include <libmnl/libmnl.h>
#include <linux/if.h>
#include <linux/rtnetlink.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace network {

namespace {

QString systemError(const char *what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// What one pass over the kernel's tables finds.
struct Tables {
    bool interrupted = false; // the tables changed while being dumped
    std::set<uint32_t> up;     // interfaces up, with carrier
    std::vector<uint32_t> defaultVia; // interfaces of the default routes
};

int onLink(const nlmsghdr *nlh, void *data) {
    auto *t = static_cast<Tables *>(data);
    if (nlh->nlmsg_flags & NLM_F_DUMP_INTR)
        t->interrupted = true;
    if (nlh->nlmsg_type != RTM_NEWLINK || mnl_nlmsg_get_payload_len(nlh) < sizeof(ifinfomsg))
        return MNL_CB_OK;
    const auto *ifi = static_cast<const ifinfomsg *>(mnl_nlmsg_get_payload(nlh));
    // Without IFF_RUNNING the cable is out or the peer is down: routes over
    // it stay in the table but lead nowhere.
    if ((ifi->ifi_flags & IFF_UP) && (ifi->ifi_flags & IFF_RUNNING))
        t->up.insert(uint32_t(ifi->ifi_index));
    return MNL_CB_OK;
}

int onRouteAttribute(const nlattr *attr, void *data) {
    auto *via = static_cast<std::vector<uint32_t> *>(data);
    switch (mnl_attr_get_type(attr)) {
    case RTA_OIF:
        if (mnl_attr_validate(attr, MNL_TYPE_U32) >= 0)
            via->push_back(mnl_attr_get_u32(attr));
        break;
    case RTA_MULTIPATH: {
        const auto *p = static_cast<const char *>(mnl_attr_get_payload(attr));
        size_t left = mnl_attr_get_payload_len(attr);
        while (left >= sizeof(rtnexthop)) {
            const auto *nh = reinterpret_cast<const rtnexthop *>(p);
            if (nh->rtnh_len < sizeof(rtnexthop) || nh->rtnh_len > left)
                break;
            via->push_back(uint32_t(nh->rtnh_ifindex));
            const size_t step = RTNH_ALIGN(nh->rtnh_len);
            if (step >= left)
                break;
            p += step;
            left -= step;
        }
        break;
    }
    default:
        break;
    }
    return MNL_CB_OK;
}

bool isDefaultRoute(const nlmsghdr *nlh) {
    if (mnl_nlmsg_get_payload_len(nlh) < sizeof(rtmsg))
        return false;
    const auto *rtm = static_cast<const rtmsg *>(mnl_nlmsg_get_payload(nlh));
    return rtm->rtm_dst_len == 0 && (rtm->rtm_family == AF_INET || rtm->rtm_family == AF_INET6);
}

int onRoute(const nlmsghdr *nlh, void *data) {
    auto *t = static_cast<Tables *>(data);
    if (nlh->nlmsg_flags & NLM_F_DUMP_INTR)
        t->interrupted = true;
    if (nlh->nlmsg_type != RTM_NEWROUTE || !isDefaultRoute(nlh))
        return MNL_CB_OK;
    const auto *rtm = static_cast<const rtmsg *>(mnl_nlmsg_get_payload(nlh));
    // Unreachable, blackhole and prohibit defaults lead nowhere either.
    if (rtm->rtm_type != RTN_UNICAST || (rtm->rtm_flags & RTM_F_CLONED))
        return MNL_CB_OK;
    mnl_attr_parse(nlh, sizeof(rtmsg), onRouteAttribute, &t->defaultVia);
    return MNL_CB_OK;
}

// Whether a notification can change the answer.
int onEvent(const nlmsghdr *nlh, void *data) {
    switch (nlh->nlmsg_type) {
    case RTM_NEWLINK:
    case RTM_DELLINK:
        *static_cast<bool *>(data) = true;
        break;
    case RTM_NEWROUTE:
    case RTM_DELROUTE:
        if (isDefaultRoute(nlh))
            *static_cast<bool *>(data) = true;
        break;
    default:
        break;
    }
    return MNL_CB_OK;
}

// Reads the kernel's events on a thread of its own, which lives as long as
// the process; the UI thread only loads the answer it keeps.
class Watcher {
public:
    // nullptr, with the reason in why, when the state cannot be learned.
    static Watcher *create(QString *why);

    // 1 connected, 0 not; -1 once the state can no longer be learned, and
    // failure() says why.
    int32_t state() const { return state_.load(std::memory_order_acquire); }
    const QString &failure() const { return failure_; }

private:
    Watcher() : buffer_(32768) {}
    ~Watcher();
    bool open(QString *why);
    bool resync(QString *why);
    bool dump(uint16_t type, mnl_cb_t cb, Tables *tables, QString *why);
    void run();

    mnl_socket *events_ = nullptr;  // notifications, waited for by the thread
    mnl_socket *queries_ = nullptr; // dumps, read at once
    std::vector<char> buffer_;      // a dump's messages come in datagrams of up to 32 KiB
    uint32_t seq_ = 0;
    QString failure_; // written before state_ turns -1
    std::atomic<int32_t> state_{0};
};

Watcher *watcher = nullptr;

Watcher *Watcher::create(QString *why) {
    auto *w = new Watcher;
    if (!w->open(why) || !w->resync(why)) {
        delete w;
        return nullptr;
    }
    std::thread([w] { w->run(); }).detach();
    return w;
}

bool Watcher::open(QString *why) {
    // Subscribe before the first dump: a change during the dump then comes
    // as an event and the tables are read again.
    events_ = mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC);
    if (!events_ || mnl_socket_bind(events_, RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE, MNL_SOCKET_AUTOPID) < 0) {
        *why = systemError("cannot open a routing socket");
        return false;
    }
    queries_ = mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC);
    if (!queries_ || mnl_socket_bind(queries_, 0, MNL_SOCKET_AUTOPID) < 0) {
        *why = systemError("cannot open a routing socket");
        return false;
    }
    // The kernel answers a dump at once; never wait on it for long.
    const timeval timeout{2, 0};
    setsockopt(mnl_socket_get_fd(queries_), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return true;
}

Watcher::~Watcher() {
    if (events_)
        mnl_socket_close(events_);
    if (queries_)
        mnl_socket_close(queries_);
}

bool Watcher::dump(uint16_t type, mnl_cb_t cb, Tables *tables, QString *why) {
    char *buf = buffer_.data();
    nlmsghdr *nlh = mnl_nlmsg_put_header(buf);
    nlh->nlmsg_type = type;
    nlh->nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    nlh->nlmsg_seq = ++seq_;
    if (type == RTM_GETLINK)
        static_cast<ifinfomsg *>(mnl_nlmsg_put_extra_header(nlh, sizeof(ifinfomsg)))->ifi_family = AF_UNSPEC;
    else
        static_cast<rtmsg *>(mnl_nlmsg_put_extra_header(nlh, sizeof(rtmsg)))->rtm_family = AF_UNSPEC;
    if (mnl_socket_sendto(queries_, nlh, nlh->nlmsg_len) < 0) {
        *why = systemError("cannot ask for the routing tables");
        return false;
    }
    const unsigned portid = mnl_socket_get_portid(queries_);
    for (;;) {
        const ssize_t n = mnl_socket_recvfrom(queries_, buf, buffer_.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *why = systemError("cannot read the routing tables");
            return false;
        }
        const int r = mnl_cb_run(buf, size_t(n), seq_, portid, cb, tables);
        if (r == MNL_CB_STOP)
            return true;
        if (r < 0) {
            *why = systemError("cannot read the routing tables");
            return false;
        }
    }
}

bool Watcher::resync(QString *why) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        Tables t;
        if (!dump(RTM_GETLINK, onLink, &t, why) || !dump(RTM_GETROUTE, onRoute, &t, why))
            return false;
        if (t.interrupted)
            continue;
        bool connected = false;
        for (uint32_t via : t.defaultVia)
            connected = connected || t.up.count(via) > 0;
        state_.store(connected ? 1 : 0, std::memory_order_release);
        return true;
    }
    *why = QStringLiteral("the routing tables keep changing while being read");
    return false;
}

void Watcher::run() {
    const int fd = mnl_socket_get_fd(events_);
    QString why;
    for (;;) {
        // Wait for an event, take all that are queued behind it, then read
        // the tables once.
        bool changed = false;
        int flags = 0;
        for (;;) {
            const ssize_t n = recv(fd, buffer_.data(), buffer_.size(), flags);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;
                if (errno == EINTR)
                    continue;
                if (errno != ENOBUFS) {
                    why = systemError("cannot follow the routing events");
                    break;
                }
                changed = true; // events were dropped: read the tables afresh
            } else {
                mnl_cb_run(buffer_.data(), size_t(n), 0, 0, onEvent, &changed);
            }
            flags = MSG_DONTWAIT;
        }
        if (why.isEmpty() && changed)
            resync(&why);
        if (!why.isEmpty()) {
            failure_ = why;
            state_.store(-1, std::memory_order_release);
            return;
        }
    }
}

[[noreturn]] void cannotRead(const QString &why) {
    forms::raise(forms::err::DllLoad, QStringLiteral("The connection state cannot be read: %1").arg(why));
}

} // namespace

int32_t InternetGetConnectedState(uint32_t *lpdwFlags, uint32_t) {
    if (!watcher) {
        QString why;
        watcher = Watcher::create(&why);
        if (!watcher)
            cannotRead(why);
    }
    const int32_t state = watcher->state();
    if (state < 0)
        cannotRead(watcher->failure());
    if (lpdwFlags)
        *lpdwFlags = 0;
    return state;
}

} // namespace network
