// The program asks for the cursor and the window under it 74 times per
// millisecond tick. Asking the X server each time costs a round trip (about
// 100 us), so on X the answers come from state kept here: the pointer's place
// and which of our top-level windows is the one under it, asked of the server
// once after an event says it may have changed, and the innermost widget
// there, looked up again only after our own widgets changed.
//
// The server's events come on a connection of our own, read by a thread that
// only raises flags: the UI thread looks at them when it next asks, and its
// event loop has no socket more to poll every millisecond.
//
// A warp of the pointer (no device moved it) raises no raw motion; one into,
// out of or across our windows still comes as Qt's events on them. A warp
// from outside our windows to outside them goes unseen until the pointer
// next moves: nothing here depends on where outside ours it is.
#include "cursor.h"
#include <QApplication>
#include <QCursor>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace cursor {

namespace {

class Tracker : public QObject {
public:
    // Binds to the X server Qt runs on; nullptr when Qt does not run on X or
    // the server cannot report pointer motion.
    static Tracker *create();
    ~Tracker() override;

    bool broken() const { return broken_.load(std::memory_order_relaxed); }
    QPoint pos() {
        refreshIfStale();
        return global_;
    }
    QWidget *windowAt(QPoint p) {
        refreshIfStale();
        if (p != global_)
            return QApplication::widgetAt(p); // not the pointer's place: ask Qt
        if (widgetStale_)
            lookUpWidget();
        return under_.data();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Tracker(xcb_connection_t *c, xcb_window_t root, uint8_t xiOpcode);
    void readEvents(); // the reader thread
    void take(const xcb_generic_event_t *event);
    void refreshIfStale() {
        if (pointerStale_.load(std::memory_order_acquire))
            refresh();
    }
    void refresh();
    void lookUpWidget();
    xcb_window_t rootLevelAncestor(xcb_window_t w);

    xcb_connection_t *c_;
    xcb_window_t root_;
    uint8_t xiOpcode_;
    xcb_window_t wakeUp_; // ours alone: a message to it ends the reader

    // Raised by the reader and by our windows' events, lowered by the UI thread.
    std::atomic<bool> pointerStale_{true}; // ask the server again
    std::atomic<bool> framesStale_{true};  // a window manager may have framed or unframed ours
    std::atomic<uint32_t> askedAt_{0};     // sequence number of the last pointer query
    std::atomic<bool> broken_{false};      // the connection is gone
    std::thread reader_;

    // The UI thread's own.
    bool widgetStale_ = true; // look up the widget under the pointer again
    QPoint global_;
    QPointer<QWidget> top_; // our top-level window under the pointer, if any
    QPoint local_;          // the pointer in top_'s coordinates
    QPointer<QWidget> under_;
    // Our top-level windows and the root's child that holds each: the window
    // itself, or a window manager's frame around it.
    QHash<xcb_window_t, xcb_window_t> frames_;
};

Tracker *tracker = nullptr;
bool bound = false;

inline Tracker *current() {
    if (!bound) {
        bound = true;
        tracker = Tracker::create();
    }
    return tracker && !tracker->broken() ? tracker : nullptr;
}

Tracker *Tracker::create() {
    if (!qApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    int screen = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    const xcb_query_extension_reply_t *xi = xcb_get_extension_data(c, &xcb_input_id);
    if (!it.rem || !xi || !xi->present) {
        xcb_disconnect(c);
        return nullptr;
    }
    const xcb_window_t root = it.data->root;

    // XInput 2.2: raw motion reaches us whoever grabs the pointer.
    bool ok = false;
    if (auto *v = xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr)) {
        ok = v->major_version >= 2;
        std::free(v);
    }
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
    const uint32_t substructure = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (ok) {
        auto a = xcb_input_xi_select_events_checked(c, root, 1, &mask.head);
        auto b = xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &substructure);
        for (auto cookie : {a, b}) {
            if (xcb_generic_error_t *e = xcb_request_check(c, cookie)) {
                ok = false;
                std::free(e);
            }
        }
    }
    if (!ok) {
        xcb_disconnect(c);
        return nullptr;
    }
    return new Tracker(c, root, xi->major_opcode);
}

Tracker::Tracker(xcb_connection_t *c, xcb_window_t root, uint8_t xiOpcode)
    : QObject(qApp), c_(c), root_(root), xiOpcode_(xiOpcode), wakeUp_(xcb_generate_id(c)) {
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, wakeUp_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(c_);
    qApp->installEventFilter(this);
    reader_ = std::thread([this] { readEvents(); });
}

Tracker::~Tracker() {
    if (tracker == this) {
        tracker = nullptr;
        bound = false; // a later application binds afresh
    }
    if (!broken()) {
        xcb_client_message_event_t bye{};
        bye.response_type = XCB_CLIENT_MESSAGE;
        bye.format = 32;
        bye.window = wakeUp_;
        xcb_send_event(c_, 0, wakeUp_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&bye));
        xcb_flush(c_);
    }
    reader_.join();
    xcb_disconnect(c_);
}

void Tracker::readEvents() {
    while (xcb_generic_event_t *e = xcb_wait_for_event(c_)) {
        const bool bye = (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                         reinterpret_cast<xcb_client_message_event_t *>(e)->window == wakeUp_;
        if (!bye)
            take(e);
        std::free(e);
        if (bye)
            return;
    }
    // The server is gone; Qt's own calls answer from now on.
    broken_.store(true, std::memory_order_relaxed);
}

void Tracker::take(const xcb_generic_event_t *e) {
    bool moved = false;
    switch (e->response_type & 0x7f) {
    case XCB_GE_GENERIC: {
        auto *ge = reinterpret_cast<const xcb_ge_generic_event_t *>(e);
        moved = ge->extension == xiOpcode_ && ge->event_type == XCB_INPUT_RAW_MOTION;
        break;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_DESTROY_NOTIFY:
        framesStale_.store(true, std::memory_order_relaxed);
        moved = true;
        break;
    case XCB_CONFIGURE_NOTIFY: // moved, resized or restacked
    case XCB_CIRCULATE_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
        moved = true;
        break;
    default:
        break;
    }
    // An event the server sent before it answered the last query is in
    // that answer already.
    if (moved && int32_t(e->full_sequence - askedAt_.load(std::memory_order_acquire)) >= 0)
        pointerStale_.store(true, std::memory_order_release);
}

bool Tracker::eventFilter(QObject *o, QEvent *e) {
    switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
        // The pointer warped into, out of or across one of our windows: no
        // raw motion comes for a warp.
        if (o->isWindowType())
            pointerStale_.store(true, std::memory_order_relaxed);
        break;
    case QEvent::WinIdChange:
        framesStale_.store(true, std::memory_order_relaxed);
        pointerStale_.store(true, std::memory_order_relaxed);
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ZOrderChange:
    case QEvent::ChildRemoved:
    case QEvent::ParentChange:
        if (o->isWindowType() || (o->isWidgetType() && static_cast<QWidget *>(o)->isWindow()))
            pointerStale_.store(true, std::memory_order_relaxed);
        if (o->isWidgetType())
            widgetStale_ = true;
        break;
    default:
        break;
    }
    return false;
}

xcb_window_t Tracker::rootLevelAncestor(xcb_window_t w) {
    const auto found = frames_.constFind(w);
    if (found != frames_.constEnd())
        return *found;
    xcb_window_t at = w;
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t *r = xcb_query_tree_reply(c_, xcb_query_tree(c_, at), nullptr);
        if (!r)
            return XCB_WINDOW_NONE;
        const xcb_window_t parent = r->parent;
        std::free(r);
        if (parent == root_) {
            frames_.insert(w, at);
            return at;
        }
        if (parent == XCB_WINDOW_NONE)
            return XCB_WINDOW_NONE;
        at = parent;
    }
    return XCB_WINDOW_NONE;
}

void Tracker::refresh() {
    pointerStale_.store(false, std::memory_order_relaxed);
    widgetStale_ = true;
    if (framesStale_.exchange(false, std::memory_order_relaxed))
        frames_.clear();

    struct Candidate {
        QWidget *window;
        xcb_window_t id, frame;
        xcb_query_pointer_cookie_t cookie;
    };
    std::vector<Candidate> ours;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->internalWinId())
            continue;
        const auto id = static_cast<xcb_window_t>(w->internalWinId());
        ours.push_back({w, id, rootLevelAncestor(id), {}});
    }
    // One round trip: the root's child under the pointer, and the pointer
    // as each of our windows sees it. The requests go out with the first
    // wait for an answer, after askedAt_ is set.
    const xcb_query_pointer_cookie_t rootCookie = xcb_query_pointer(c_, root_);
    askedAt_.store(rootCookie.sequence, std::memory_order_release);
    for (Candidate &k : ours)
        k.cookie = xcb_query_pointer(c_, k.id);

    xcb_window_t child = XCB_WINDOW_NONE;
    if (xcb_query_pointer_reply_t *r = xcb_query_pointer_reply(c_, rootCookie, nullptr)) {
        global_ = QPoint(r->root_x, r->root_y);
        if (r->same_screen)
            child = r->child;
        std::free(r);
    }
    top_ = nullptr;
    for (Candidate &k : ours) {
        xcb_query_pointer_reply_t *r = xcb_query_pointer_reply(c_, k.cookie, nullptr);
        if (!r)
            continue;
        const QPoint local(r->win_x, r->win_y);
        // Over a window manager's frame but not over the window in it (its
        // title bar, say) is not over ours.
        if (!top_ && child != XCB_WINDOW_NONE && k.frame == child && r->same_screen &&
            k.window->rect().contains(local)) {
            top_ = k.window;
            local_ = local;
        }
        std::free(r);
    }
}

void Tracker::lookUpWidget() {
    widgetStale_ = false;
    QWidget *w = top_ ? top_->childAt(local_) : nullptr;
    under_ = w ? w : top_.data();
}

} // namespace

int32_t GetCursorPos(POINT *lpPoint) {
    if (!lpPoint)
        return 0;
    Tracker *t = current();
    const QPoint p = t ? t->pos() : QCursor::pos();
    lpPoint->x = p.x();
    lpPoint->y = p.y();
    return 1;
}

forms::HWND WindowFromPoint(int32_t x, int32_t y) {
    Tracker *t = current();
    return t ? t->windowAt(QPoint(x, y)) : QApplication::widgetAt(x, y);
}

} // namespace cursor
