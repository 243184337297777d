// The skin the program ships, on a window laid out as the main window:
// it loads, names what the program applies, and its animations show where
// the program's controls leave room for them.
#include "skin/skin.h"
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Checks the condition before looking at the clock, so it is tested at least once and again after
// the last wait. qWait keeps the event loop running; a plain sleep would stall timers and
// repaints.
bool waitUntil(const std::function<bool()> &done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Pixels of `now` that differ from `before` inside `area` but outside every rectangle of `skip`.
int changed(const QImage &before, const QImage &now, const QRect &area, const std::vector<QRect> &skip = {}) {
    // QRect's right() and bottom() are inclusive, hence the <= in both loops: an area 16 wide at x
    // 0 covers columns 0 to 15.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            bool skipped = false;
            for (const QRect &s : skip)
                skipped = skipped || s.contains(x, y);
            if (!skipped && before.pixel(x, y) != now.pixel(x, y))
                ++n;
        }
    return n;
}

class TolmekSkin : public ::testing::Test {
protected:
    void SetUp() override {
        skin.LoadSkin(QStringLiteral(TOLMEK_SKIN_FILE));
        main.setWindowTitle(QStringLiteral("Tolmek Persian Radio & Television"));
        const auto frameAt = [&](QRect r) {
            // The frames are children of the client widget, so their geometry is in the same
            // coordinates as the images client() returns.
            auto *f = new forms::Frame(main.client());
            f->setGeometry(r);
            return f;
        };
        // Neighbouring frames leave gaps of seven pixels: fwmp ends at column 328 and rFrame
        // starts at 336. dFrame overlaps the bottom five rows of the two frames above it, 320 to
        // 324.
        fwmp = frameAt({16, 45, 313, 312});
        rFrame = frameAt({336, 45, 121, 280});
        tFrame = frameAt({464, 45, 225, 280});
        dFrame = frameAt({336, 320, 353, 134});
        button = new forms::CommandButton(rFrame);
        button->setGeometry(16, 32, 90, 25);
        // A sibling of the button, created after it and therefore stacked on top.
        label = new forms::PictureBox(rFrame);
        label->setGeometry(32, 36, 39, 17);
        QImage band(39, 17, QImage::Format_RGB32);
        band.fill(QColor(0x3a, 0x3a, 0x3a));
        label->setPicture(band);
        skin.ApplySkin(&main);
        skin.ApplySkinByName(&main, QStringLiteral("MainForm"));
        skin.ApplySkinByName(dFrame, QStringLiteral("DFrame"));
        main.show();
    }
    QImage client() { return main.client()->grab().toImage(); }

    // Members are destroyed in reverse order, so the skin outlives the form it was applied to.
    skin::Skin skin;
    forms::Form main{QSize(704, 511)};
    forms::Frame *fwmp, *rFrame, *tFrame, *dFrame;
    forms::CommandButton *button;
    forms::PictureBox *label;
};

TEST_F(TolmekSkin, MainFormHasAFrameAroundTheClientArea) {
    const QMargins m = main.frameMargins();
    EXPECT_GT(m.top(), 20);
    EXPECT_GT(m.left(), 0);
    // The frame is added outside the client area: the width grows by left plus right, the height
    // by top plus bottom.
    EXPECT_EQ(main.size(), QSize(704, 511).grownBy(m));
    EXPECT_EQ(main.client()->size(), QSize(704, 511));
    EXPECT_FALSE(main.mask().isEmpty()); // shaped by the frame's round corners
}

TEST_F(TolmekSkin, GroupAnimationsShowAroundTheirFrames) {
    const struct {
        const char *in, *out;
        forms::Frame *frame;
    } groups[] = {{"RR", "RL", rFrame}, {"TR", "TL", tFrame}, {"DR", "DL", dFrame}};
    for (const auto &g : groups) {
        SCOPED_TRACE(g.in);
        const QImage before = client();
        // For rFrame this gives columns 329 to 463 and rows 15 to 331, just filling the side gaps.
        // The intersection keeps pixel reads inside the grabbed image.
        const QRect around = g.frame->geometry().adjusted(-7, -30, 7, 7).intersected(main.client()->rect());
        std::vector<QRect> covered;
        // All four frames are left out, since the band around one reaches into others: 30 rows
        // above dFrame lie rFrame and tFrame.
        for (const forms::Frame *f : {fwmp, rFrame, tFrame, dFrame})
            covered.push_back(f->geometry());
        skin.StartAnimation(&main, QString::fromLatin1(g.in));
        EXPECT_TRUE(waitUntil([&] { return changed(before, client(), around, covered) > 300; }));
        skin.StartAnimation(&main, QString::fromLatin1(g.out));
        // The whole client area must match again, not just the band, so leftovers elsewhere also
        // fail.
        EXPECT_TRUE(waitUntil([&] { return changed(before, client(), main.client()->rect()) == 0; }));
    }
}

TEST_F(TolmekSkin, ButtonAnimationsShowBesideTheLabel) {
    // Grabs through the parent because the label is not the button's child; button->grab() would
    // miss it.
    const auto grab = [&] { return rFrame->grab(button->geometry()).toImage(); };
    const QImage before = grab();
    // The label's position less the button's: 32 - 16 = 16 and 36 - 32 = 4.
    const QRect labelInButton(16, 4, 39, 17);
    skin.StartAnimation(button, QStringLiteral("Right"));
    EXPECT_TRUE(waitUntil([&] {
        const QImage now = grab();
        // The two strips are the 16 columns left of the label and the four rows below it, from 4 +
        // 17 = 21; both must change in the same grab.
        return changed(before, now, {0, 0, 16, 25}) > 20 && changed(before, now, {0, 21, 90, 4}) > 100;
    }));
    EXPECT_EQ(changed(before, grab(), labelInButton), 0); // the label is not painted over
    skin.StartAnimation(button, QStringLiteral("Left"));
    EXPECT_TRUE(waitUntil([&] { return changed(before, grab(), button->rect()) == 0; }));
}

TEST_F(TolmekSkin, AboutFormSkinsTheAboutWindowAndReportsPresses) {
    forms::Form about(QSize(424, 269));
    about.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    skin.ApplySkinByName(&about, QStringLiteral("AboutForm"));
    about.show();
    // An unchanged size means this skin object adds no margins.
    EXPECT_EQ(about.size(), QSize(424, 269));
    EXPECT_NE(about.client()->grab().toImage().pixelColor(212, 240), QColor(Qt::white));
    QSignalSpy downs(&skin, &skin::Skin::MouseDown);
    // The click goes to the native window, which exists only after show(), so Qt picks the widget
    // under the point itself.
    QTest::mouseClick(about.windowHandle(), Qt::LeftButton, {}, QPoint(300, 200));
    // ASSERT stops the test here, as downs[0] needs a recorded signal.
    ASSERT_EQ(downs.count(), 1);
    EXPECT_EQ(downs[0][0].value<skin::SkinObject *>()->GetName(), QStringLiteral("AboutForm"));
}

} // namespace
