// The cursor layer on a real X server (an Xvfb of the test's own): its
// answers must follow the pointer moved by input and by warps, another
// program's windows mapped, restacked and moved over ours, our own widgets
// shown, hidden, moved and raised, and a window manager framing our window.
#include "cursor/cursor.h"
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

// What the program asks: the window under the cursor.
QWidget *underCursor() {
    cursor::POINT p;
    cursor::GetCursorPos(&p);
    return cursor::WindowFromPoint(p.x, p.y);
}

QString nameOf(QWidget *w) { return w ? w->objectName() : QStringLiteral("(none)"); }

// Another program: a plain X client with one window of its own.
class OtherProgram {
public:
    OtherProgram() : c_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~OtherProgram() { xcb_disconnect(c_); }
    xcb_window_t window(QRect r) {
        const xcb_window_t w = xcb_generate_id(c_);
        const uint32_t values[] = {1}; // override-redirect: no window manager moves it
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, int16_t(r.x()), int16_t(r.y()),
                          uint16_t(r.width()), uint16_t(r.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
        return w;
    }
    void map(xcb_window_t w) { xcb_map_window(c_, w), sync(); }
    void unmap(xcb_window_t w) { xcb_unmap_window(c_, w), sync(); }
    void destroy(xcb_window_t w) { xcb_destroy_window(c_, w), sync(); }
    void stack(xcb_window_t w, uint32_t mode) {
        xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_STACK_MODE, &mode), sync();
    }
    void moveTo(xcb_window_t w, QPoint p) {
        const uint32_t xy[] = {uint32_t(p.x()), uint32_t(p.y())};
        xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, xy), sync();
    }
    // Motion through the XTEST device, as a real mouse's arrives.
    void input(QPoint p) {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(p.x()), int16_t(p.y()), 0);
        sync();
    }
    void warp(QPoint p) {
        xcb_warp_pointer(c_, XCB_WINDOW_NONE, root_, 0, 0, 0, 0, int16_t(p.x()), int16_t(p.y())), sync();
    }
    bool framed(xcb_window_t w) {
        auto *r = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
        const bool f = r && r->parent != root_;
        std::free(r);
        return f;
    }
    // Where a window's origin lies on the screen, as the server has it.
    QPoint origin(xcb_window_t w) {
        auto *r = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr);
        const QPoint p = r ? QPoint(r->dst_x, r->dst_y) : QPoint();
        std::free(r);
        return p;
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    xcb_connection_t *c_;
    xcb_window_t root_;
};

class CursorOnX : public ::testing::Test {
protected:
    void SetUp() override {
        top = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        top->setObjectName(QStringLiteral("top"));
        top->setGeometry(100, 100, 300, 200);
        a = child(top.get(), "A", QRect(10, 10, 120, 60));
        b = child(a, "B", QRect(20, 10, 40, 20));
        c = child(top.get(), "C", QRect(100, 40, 80, 60)); // in front of A's right end
        top->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
    }
    static QWidget *child(QWidget *parent, const char *name, QRect r) {
        auto *w = new QWidget(parent);
        w->setObjectName(QLatin1String(name));
        w->setGeometry(r);
        return w;
    }
    // Our windows' events reach us through the event loop; the answer must
    // come right once they have.
    ::testing::AssertionResult becomes(QWidget *expected) {
        QElapsedTimer t;
        t.start();
        QWidget *now = nullptr;
        while (t.elapsed() < 3000) {
            QCoreApplication::processEvents();
            now = underCursor();
            if (now == expected)
                return ::testing::AssertionSuccess();
            QThread::msleep(2);
        }
        return ::testing::AssertionFailure() << "under the cursor: " << qPrintable(nameOf(now)) << ", wanted "
                                             << qPrintable(nameOf(expected));
    }
    QPoint at(QWidget *w, QPoint local) { return w->mapToGlobal(local); }

    std::unique_ptr<QWidget> top;
    QWidget *a = nullptr, *b = nullptr, *c = nullptr;
    OtherProgram other;
};

TEST_F(CursorOnX, FollowsInputAndWarpsAcrossOurWidgets) {
    struct Place {
        QWidget *in;
        QPoint local;
        QWidget *under;
    };
    const Place places[] = {
        {b, QPoint(5, 5), b},
        {a, QPoint(5, 5), a},
        {c, QPoint(5, 5), c}, // over A as well: C lies in front
        {top.get(), QPoint(250, 150), top.get()},
        {top.get(), QPoint(-30, -30), nullptr},
        {top.get(), QPoint(400, 300), nullptr},
        {b, QPoint(39, 19), b},
        {b, QPoint(40, 20), a}, // just past B's corner
    };
    for (bool input : {true, false}) {
        for (const Place &p : places) {
            const QPoint g = at(p.in, p.local);
            if (input)
                other.input(g);
            else
                other.warp(g);
            EXPECT_TRUE(becomes(p.under)) << (input ? "input" : "warp") << " to " << qPrintable(nameOf(p.in));
            if (input || p.under) { // a warp outside our windows goes unseen
                cursor::POINT pos;
                cursor::GetCursorPos(&pos);
                EXPECT_EQ(QPoint(pos.x, pos.y), g);
            }
        }
    }
    // Input outside our windows, from one place to another.
    for (QPoint g : {QPoint(20, 20), QPoint(900, 700), QPoint(5, 1000)}) {
        other.input(g);
        EXPECT_TRUE(becomes(nullptr));
        cursor::POINT pos;
        cursor::GetCursorPos(&pos);
        EXPECT_EQ(QPoint(pos.x, pos.y), g);
    }
}

TEST_F(CursorOnX, AnotherProgramsWindowOverOursHidesOurs) {
    other.input(at(b, QPoint(10, 10)));
    ASSERT_TRUE(becomes(b));
    const QPoint g = at(b, QPoint(10, 10));
    const xcb_window_t w = other.window(QRect(g - QPoint(20, 20), QSize(60, 60)));
    other.map(w);
    EXPECT_TRUE(becomes(nullptr)) << "mapped over ours";
    other.stack(w, XCB_STACK_MODE_BELOW);
    EXPECT_TRUE(becomes(b)) << "lowered under ours";
    other.stack(w, XCB_STACK_MODE_ABOVE);
    EXPECT_TRUE(becomes(nullptr)) << "raised again";
    other.moveTo(w, g + QPoint(5, 5));
    EXPECT_TRUE(becomes(b)) << "moved off the pointer";
    other.moveTo(w, g - QPoint(5, 5));
    EXPECT_TRUE(becomes(nullptr)) << "moved back under the pointer";
    other.unmap(w);
    EXPECT_TRUE(becomes(b)) << "unmapped";
    other.map(w);
    EXPECT_TRUE(becomes(nullptr)) << "mapped again";
    other.destroy(w);
    EXPECT_TRUE(becomes(b)) << "destroyed";
}

TEST_F(CursorOnX, OurOwnChangesUnderAPointerAtRest) {
    other.input(at(b, QPoint(10, 10)));
    ASSERT_TRUE(becomes(b));
    b->hide();
    EXPECT_TRUE(becomes(a));
    b->show();
    EXPECT_TRUE(becomes(b));
    c->move(a->x() + b->x(), a->y() + b->y()); // C, in front, over B
    EXPECT_TRUE(becomes(c));
    a->raise();
    EXPECT_TRUE(becomes(b));
    auto *d = child(b, "D", QRect(0, 0, 40, 20)); // a new widget, shown later
    EXPECT_TRUE(becomes(b));
    d->show();
    EXPECT_TRUE(becomes(d));
    delete d;
    EXPECT_TRUE(becomes(b));
    top->move(600, 500); // our window moves away from the pointer
    EXPECT_TRUE(becomes(nullptr));
    top->move(100, 100);
    EXPECT_TRUE(becomes(b));
    top->hide();
    EXPECT_TRUE(becomes(nullptr));
}

TEST_F(CursorOnX, AnotherOfOurWindowsInFront) {
    other.input(at(b, QPoint(10, 10)));
    ASSERT_TRUE(becomes(b));
    QWidget second(nullptr, Qt::Window | Qt::FramelessWindowHint);
    second.setObjectName(QStringLiteral("second"));
    second.setGeometry(QRect(at(b, QPoint(0, 0)), QSize(50, 50)));
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    EXPECT_TRUE(becomes(&second));
    second.hide();
    EXPECT_TRUE(becomes(b));
}

// A window manager puts a frame around our window: the root's child under
// the pointer is then the frame, and its title bar is not ours.
TEST_F(CursorOnX, InsideAWindowManagersFrame) {
    // Server-side fonts are all Xvfb has.
    QTemporaryFile config;
    ASSERT_TRUE(config.open());
    config.write("TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
                 "IconFont \"fixed\"\nIconManagerFont \"fixed\"\n");
    config.flush();
    QProcess wm;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    wm.setProcessEnvironment(env);
    wm.setStandardErrorFile(QProcess::nullDevice());
    wm.start(QStringLiteral("twm"), {QStringLiteral("-f"), config.fileName()});
    if (!wm.waitForStarted())
        GTEST_SKIP() << "no twm here";
    const auto id = static_cast<xcb_window_t>(top->winId());
    // twm frames windows that are mapped already when it starts.
    QElapsedTimer t;
    t.start();
    while (!other.framed(id) && t.elapsed() < 5000)
        QTest::qWait(20);
    ASSERT_TRUE(other.framed(id)) << "twm did not frame our window";
    QTest::qWait(200);
    const QPoint origin = other.origin(id);
    for (auto [local, under] : {std::pair<QPoint, QWidget *>{QPoint(35, 25), b}, {QPoint(250, 150), top.get()},
                                {QPoint(150, -8), nullptr}, {QPoint(35, 25), b}}) {
        other.input(origin + local);
        EXPECT_TRUE(becomes(under)) << local.x() << "," << local.y();
    }
    wm.terminate();
    wm.waitForFinished();
    QTest::qWait(200);
    other.input(other.origin(id) + QPoint(250, 150));
    EXPECT_TRUE(becomes(top.get())) << "after the window manager left";
}

} // namespace
