// Connected means a default route (IPv4 or IPv6) over an interface that is up
// and has its carrier. The program asks on every millisecond tick, so the
// answer lives in memory: worked out from a dump of the kernel's links and
// routes, and worked out again whenever an rtnetlink event says a link or a
// default route changed.
#include "connectivity.h"
#include "forms/runtime_error.h"
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <libmnl/libmnl.h>
#include <linux/if.h>
#include <linux/rtnetlink.h>
#include <set>
#include <sys/socket.h>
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

class Watcher : public QObject {
public:
    // nullptr, with the reason in why, when the state cannot be learned.
    static Watcher *create(QString *why);
    ~Watcher() override;

    bool connected() const { return connected_; }
    bool failed() const { return !failure_.isEmpty(); }
    const QString &failure() const { return failure_; }

private:
    Watcher() : QObject(QCoreApplication::instance()), buffer_(32768) {}
    bool open(QString *why);
    bool resync(QString *why);
    bool dump(uint16_t type, mnl_cb_t cb, Tables *tables, QString *why);
    void readEvents();

    mnl_socket *events_ = nullptr;  // notifications, read as they come
    mnl_socket *queries_ = nullptr; // dumps, read at once
    QSocketNotifier *notifier_ = nullptr;
    std::vector<char> buffer_; // a dump's messages come in datagrams of up to 32 KiB
    uint32_t seq_ = 0;
    bool connected_ = false;
    QString failure_;
};

Watcher *watcher = nullptr;

Watcher *Watcher::create(QString *why) {
    if (!QCoreApplication::instance()) {
        *why = QStringLiteral("no event loop runs to follow the routing events");
        return nullptr;
    }
    auto *w = new Watcher;
    if (!w->open(why) || !w->resync(why)) {
        delete w;
        return nullptr;
    }
    return w;
}

bool Watcher::open(QString *why) {
    // Subscribe before the first dump: a change during the dump then comes
    // as an event and the tables are read again.
    events_ = mnl_socket_open2(NETLINK_ROUTE, SOCK_NONBLOCK | SOCK_CLOEXEC);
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
    notifier_ = new QSocketNotifier(mnl_socket_get_fd(events_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &Watcher::readEvents);
    return true;
}

Watcher::~Watcher() {
    if (watcher == this)
        watcher = nullptr;
    delete notifier_;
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
        connected_ = false;
        for (uint32_t via : t.defaultVia)
            connected_ = connected_ || t.up.count(via) > 0;
        return true;
    }
    *why = QStringLiteral("the routing tables keep changing while being read");
    return false;
}

void Watcher::readEvents() {
    bool changed = false;
    for (;;) {
        const ssize_t n = mnl_socket_recvfrom(events_, buffer_.data(), buffer_.size());
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            if (errno == EINTR)
                continue;
            if (errno == ENOBUFS) { // events were dropped: read the tables afresh
                changed = true;
                continue;
            }
            failure_ = systemError("cannot follow the routing events");
            notifier_->setEnabled(false);
            return;
        }
        mnl_cb_run(buffer_.data(), size_t(n), 0, 0, onEvent, &changed);
    }
    QString why;
    if (changed && !resync(&why)) {
        failure_ = why;
        notifier_->setEnabled(false);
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
    if (watcher->failed())
        cannotRead(watcher->failure());
    if (lpdwFlags)
        *lpdwFlags = 0;
    return watcher->connected() ? 1 : 0;
}

} // namespace network
