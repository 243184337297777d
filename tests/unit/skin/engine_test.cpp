// The skin on live widgets: looks by kind and by name, the window frame,
// mouse presses, and the semantics of StartAnimation.
#include "skin/skin.h"
#include "skin_files.h"
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace skintest;

namespace {

// Grabbing renders the widget with its children, also when it is not shown, but not siblings lying
// in front of it. The point is in the widget's own coordinates.
QColor pixel(QWidget *w, QPoint at) { return w->grab().toImage().pixelColor(at); }

// A main window in small: a frame holding a button with a label in front
// of it, 16 px from its left and 4 px down, as the program lays them out.
class SkinnedWindow : public ::testing::Test {
protected:
    // Loads the skin but applies nothing, so a test can look at widgets before, between and after
    // the Apply calls. If writing the archive fails, the ASSERT ends the set-up and the test body
    // is not run.
    void SetUp() override {
        ASSERT_TRUE(writeZip(dir.filePath(QStringLiteral("test.data")), testSkin()));
        skin.LoadSkin(dir.filePath(QStringLiteral("test.data")));
        form.setWindowTitle(QStringLiteral("Test window"));
        frame = new forms::Frame(form.client());
        frame->setGeometry(10, 10, 150, 100);
        button = new forms::CommandButton(frame);
        button->setGeometry(16, 32, 90, 25);
        // Takes the button's own parent, which makes the two siblings in one coordinate system;
        // being created later, the label is stacked above. In button coordinates it covers x 16 to
        // 55 and y 4 to 20, so presses at (5, 12) or (6, 12) miss it.
        label = new forms::PictureBox(button->parentWidget());
        label->setGeometry(32, 36, 40, 17);
        QImage picture(40, 17, QImage::Format_RGB32);
        picture.fill(QColor(0x33, 0x33, 0x33));
        label->setPicture(picture);
        other = new forms::Frame(form.client());
        other->setGeometry(170, 10, 50, 50);
    }
    // The kinds come first and the names second, because a named object replaces the look its kind
    // gave. The inner frame, the button and the label get no name here and keep their kind's look.
    void skinAll() {
        skin.ApplySkin(&form);
        skin.ApplySkinByName(&form, QStringLiteral("MainForm"));
        skin.ApplySkinByName(other, QStringLiteral("DFrame"));
    }
    // This pixel lies in the button's animated strip. Red is the first frame of "Run" and "Slow",
    // blue the last of "Run", and green the middle one, which "Back" shows at once.
    QColor stripPixel() { return pixel(button, {1, 1}); }
    // Lets the engine's timer run until the button shows the colour.
    bool waitFor(QColor c, int ms = 5000) {
        // The colour is tested before any waiting, so one that already shows counts at once. A
        // test that waits for the end of a run must therefore know that the run began with another
        // colour.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (stripPixel() == c)
                return true;
            // Runs the event loop, without which the engine's timer could not fire and the colour
            // would never change.
            QTest::qWait(5);
        }
        return false;
    }

    QTemporaryDir dir;
    // Declared before form and so destroyed after it: the skin still exists while the widgets it
    // covers are taken down.
    skin::Skin skin;
    forms::Form form{QSize(300, 200)};
    // These belong to their Qt parents and go with form; the fixture must not delete them.
    forms::Frame *frame, *other;
    forms::CommandButton *button;
    forms::PictureBox *label;
};

TEST_F(SkinnedWindow, ApplySkinGivesEachKindItsLook) {
    skin.ApplySkin(&form);
    // The point is clear of both frames, which end at x 159 and x 219, so the client's own
    // background is read.
    EXPECT_EQ(pixel(form.client(), {250, 150}), QColor(0x10, 0x20, 0x30)); // client of the window kind
    EXPECT_EQ(pixel(frame, {140, 90}), QColor(0xc0, 0xc0, 0xc0));
    EXPECT_EQ(pixel(button, {80, 2}), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(pixel(label, {5, 5}), QColor(0x33, 0x33, 0x33)); // a picture box keeps its picture
    // The look of the window kind has no frame of its own, unlike "MainForm" in the next test.
    EXPECT_EQ(form.frameMargins(), QMargins());
    // Skinning must not move or resize the controls.
    EXPECT_EQ(button->geometry(), QRect(16, 32, 90, 25));
    EXPECT_EQ(label->geometry(), QRect(32, 36, 40, 17));
}

TEST_F(SkinnedWindow, NamedObjectsReplaceTheKindsLook) {
    skinAll();
    EXPECT_EQ(form.frameMargins(), QMargins(4, 24, 4, 4));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The window grows around its client, which keeps 300x200: 300 + 4 + 4 = 308 wide and 200 + 24
    // + 4 = 228 high.
    EXPECT_EQ(form.size(), QSize(308, 228));
    EXPECT_EQ(form.client()->pos(), QPoint(4, 24));
    // The bottom border takes rows 224 to 227, so row 226 is inside it.
    EXPECT_EQ(pixel(&form, {150, 226}), QColor(0x20, 0x30, 0x40)); // frame border
    EXPECT_EQ(pixel(&form, {308 - 12, 12}), QColor(Qt::red));      // close box
    EXPECT_EQ(pixel(form.client(), {250, 150}), QColor(0x40, 0x50, 0x60));
    EXPECT_EQ(pixel(other, {40, 40}), QColor(Qt::green)); // "DFrame"
    EXPECT_EQ(pixel(frame, {140, 90}), QColor(0xc0, 0xc0, 0xc0));
}

TEST_F(SkinnedWindow, ApplySkinByNameIgnoresLetterCase) {
    skin.ApplySkin(&form);
    skin.ApplySkinByName(&form, QStringLiteral("mAINfORM"));
    EXPECT_EQ(form.frameMargins(), QMargins(4, 24, 4, 4));
    EXPECT_EQ(skin.ObjectName(&form), QStringLiteral("MainForm")); // as the skin spells it
    skin.ApplySkinByName(other, QStringLiteral("dframe"));
    EXPECT_EQ(pixel(other, {40, 40}), QColor(Qt::green));
}

TEST_F(SkinnedWindow, AnUnknownNameAppliesNothing) {
    skin.ApplySkin(&form);
    EXPECT_NO_THROW(skin.ApplySkinByName(&form, QStringLiteral("NoSuchObject")));
    // A null name is treated like an unknown one: no error and no change.
    EXPECT_NO_THROW(skin.ApplySkinByName(other, QString()));
    EXPECT_EQ(form.frameMargins(), QMargins());
    EXPECT_EQ(skin.ObjectName(&form), QStringLiteral("Window")); // the kind's look stays
    EXPECT_EQ(pixel(other, {40, 40}), QColor(0xc0, 0xc0, 0xc0));
    // A window that nothing reached stays uncovered.
    forms::CommandButton loose(nullptr);
    // An unknown name does not cover the widget either, so the later StartAnimation throws as it
    // does for a widget the skin never met.
    skin.ApplySkinByName(&loose, QStringLiteral("NoSuchObject"));
    EXPECT_EQ(skin.ObjectName(&loose), QString());
    EXPECT_THROW(skin.StartAnimation(&loose, QStringLiteral("Run")), forms::RuntimeError);
}

// A name that exists but belongs to another type is an error, whereas a name that does not exist
// is passed over silently.
TEST_F(SkinnedWindow, AnObjectOfAnotherKindIsRefused) {
    skin.ApplySkin(&form);
    EXPECT_THROW(skin.ApplySkinByName(button, QStringLiteral("MainForm")), forms::RuntimeError);
    EXPECT_THROW(skin.ApplySkinByName(&form, QStringLiteral("DFrame")), forms::RuntimeError);
}

TEST_F(SkinnedWindow, ThePressOnAButtonReportsItsObjectAndStillClicks) {
    skinAll();
    form.show();
    QSignalSpy downs(&skin, &skin::Skin::MouseDown);
    QSignalSpy clicks(button, &forms::CommandButton::Click);
    // Sent straight to the button, at a point left of the label. The signal carries the object,
    // the mouse button, x and y, in that order.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 12));
    // An ASSERT, because the lines below index the first signal and must not run on an empty list.
    ASSERT_EQ(downs.count(), 1);
    EXPECT_EQ(downs[0][0].value<skin::SkinObject *>()->GetName(), QStringLiteral("Button"));
    EXPECT_EQ(downs[0][1].value<skin::SkinMouse>(), skin::SkinMouse::Left);
    EXPECT_EQ(downs[0][2].toInt(), 5);
    EXPECT_EQ(downs[0][3].toInt(), 12);
    // The skin only watches the press; the button must still get it and click.
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(SkinnedWindow, TheLabelInFrontOfAButtonTakesItsPress) {
    skinAll();
    form.show();
    QSignalSpy downs(&skin, &skin::Skin::MouseDown);
    QSignalSpy labelClicks(label, &forms::PictureBox::Click);
    QSignalSpy buttonClicks(button, &forms::CommandButton::Click);
    // Pressed through the window, so the press lands where the pointer is.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, label->mapTo(&form, QPoint(10, 8)));
    ASSERT_EQ(downs.count(), 1);
    EXPECT_EQ(downs[0][0].value<skin::SkinObject *>()->GetName(), QStringLiteral("Picture"));
    EXPECT_EQ(labelClicks.count(), 1);
    EXPECT_EQ(buttonClicks.count(), 0);
    // Left of the label, whose edge is at x 16 in the button, so this press reaches the button
    // itself.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, button->mapTo(&form, QPoint(6, 12)));
    EXPECT_EQ(buttonClicks.count(), 1);
}

// A press that the client does not use is passed up to the window, which reports it under its own
// name and coordinates. A press on the inner frame is reported by the frame and must not turn up a
// second time from the window.
TEST_F(SkinnedWindow, APressTheChildLeavesIsReportedOnceByTheWindow) {
    skinAll();
    form.show();
    QSignalSpy downs(&skin, &skin::Skin::MouseDown);
    // The client starts at (4, 24), so (250, 150) in it is (254, 174) in the window, and that is
    // the position expected below.
    const QPoint inClient = form.client()->mapTo(&form, QPoint(250, 150));
    QTest::mousePress(form.windowHandle(), Qt::RightButton, {}, inClient);
    QTest::mouseRelease(form.windowHandle(), Qt::RightButton, {}, inClient);
    // An empty spot of the frame, right of the button and below it.
    const QPoint onFrame = frame->mapTo(&form, QPoint(140, 90));
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, onFrame);
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, onFrame);
    // Two presses, two reports: the releases add none, and neither does the way up through the
    // parents.
    ASSERT_EQ(downs.count(), 2);
    EXPECT_EQ(downs[0][0].value<skin::SkinObject *>()->GetName(), QStringLiteral("MainForm"));
    EXPECT_EQ(downs[0][1].value<skin::SkinMouse>(), skin::SkinMouse::Right);
    EXPECT_EQ(downs[0][2].toInt(), inClient.x()); // window coordinates
    EXPECT_EQ(downs[0][3].toInt(), inClient.y());
    EXPECT_EQ(downs[1][0].value<skin::SkinObject *>()->GetName(), QStringLiteral("Frame"));
}

TEST_F(SkinnedWindow, TheAboutFormReportsItsNameAsSpelled) {
    forms::Form about(QSize(424, 269));
    about.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Only the name is applied, without ApplySkin before it, which is enough to cover a window.
    // The object must report the skin's spelling, not the capitals given here.
    skin.ApplySkinByName(&about, QStringLiteral("ABOUTFORM"));
    about.show();
    QSignalSpy downs(&skin, &skin::Skin::MouseDown);
    QTest::mouseClick(about.windowHandle(), Qt::RightButton, {}, QPoint(200, 100));
    ASSERT_EQ(downs.count(), 1);
    EXPECT_EQ(downs[0][0].value<skin::SkinObject *>()->GetName(), QStringLiteral("AboutForm"));
    // Unlike "MainForm", this object leaves the window's size alone.
    EXPECT_EQ(about.size(), QSize(424, 269));
}

TEST_F(SkinnedWindow, TheCloseBoxClosesTheWindow) {
    skinAll();
    form.show();
    // The press only changes the look of the box, from red to dark red; the window closes on the
    // release.
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, QPoint(308 - 12, 12));
    EXPECT_EQ(pixel(&form, {308 - 12, 12}), QColor(0x80, 0, 0)); // pressed
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, QPoint(308 - 12, 12));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(SkinnedWindow, ReleasedOutsideTheCloseBoxClosesNothing) {
    skinAll();
    form.show();
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, QPoint(308 - 12, 12));
    // The pointer leaves the box with the button still down, which calls the closing off.
    QTest::mouseMove(form.windowHandle(), QPoint(100, 100));
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(form.isVisible());
}

TEST_F(SkinnedWindow, DraggingTheCaptionMovesTheWindow) {
    skinAll();
    form.move(100, 100);
    form.show();
    // Read after show, since the window system may put the window somewhere other than (100, 100).
    const QPoint start = form.pos();
    QTest::mousePress(&form, Qt::LeftButton, {}, QPoint(50, 10));
    // From (50, 10), inside the 24 pixel caption, to (80, 30) is a move by (30, 20). Row 30 is
    // below the caption, so a drag once begun does not depend on staying in it.
    QTest::mouseMove(&form, QPoint(80, 30));
    QTest::mouseRelease(&form, Qt::LeftButton, {}, QPoint(80, 30));
    EXPECT_EQ(form.pos(), start + QPoint(30, 20));
}

// Whether a start throws depends on whether the skin covers the widget, not on whether the
// animation exists. The same button throws before skinAll and is accepted after it.
TEST_F(SkinnedWindow, StartingAnUncoveredWindowThrows) {
    forms::CommandButton loose(nullptr);
    EXPECT_THROW(skin.StartAnimation(button, QStringLiteral("Run")), forms::RuntimeError); // before ApplySkin
    skinAll();
    EXPECT_THROW(skin.StartAnimation(&loose, QStringLiteral("Run")), forms::RuntimeError);
    EXPECT_THROW(skin.StartAnimation(nullptr, QStringLiteral("Run")), forms::RuntimeError);
    EXPECT_NO_THROW(skin.StartAnimation(button, QStringLiteral("Run")));
    EXPECT_NO_THROW(skin.StartAnimation(&form, QStringLiteral("RR")));
    EXPECT_NO_THROW(skin.StartAnimation(label, QStringLiteral("Run"))); // covered, nothing defined
}

TEST_F(SkinnedWindow, AFinishedAnimationStaysCurrent) {
    skinAll();
    form.show();
    skin.StartAnimation(button, QStringLiteral("Run"));
    EXPECT_EQ(stripPixel(), QColor(Qt::red)); // its first frame at once
    ASSERT_TRUE(waitFor(Qt::blue));
    // The animation has ended but is still the current one, so starting it again neither replays
    // it nor goes back to red.
    skin.StartAnimation(button, QStringLiteral("Run"));
    EXPECT_EQ(stripPixel(), QColor(Qt::blue));
    // Gives a replay that begins late, from the timer, the time to show itself.
    QTest::qWait(100);
    EXPECT_EQ(stripPixel(), QColor(Qt::blue));
}

TEST_F(SkinnedWindow, TheRunningAnimationIsNotRestarted) {
    skinAll();
    form.show();
    skin.StartAnimation(button, QStringLiteral("Slow"));
    // Green is the middle of the run, so a restart would be seen as a jump back to red.
    ASSERT_TRUE(waitFor(Qt::green));
    skin.StartAnimation(button, QStringLiteral("Slow"));
    EXPECT_EQ(stripPixel(), QColor(Qt::green));
}

TEST_F(SkinnedWindow, AnotherNameRunsFromItsStart) {
    skinAll();
    form.show();
    skin.StartAnimation(button, QStringLiteral("Run"));
    ASSERT_TRUE(waitFor(Qt::blue));
    skin.StartAnimation(button, QStringLiteral("Back"));
    EXPECT_EQ(stripPixel(), QColor(Qt::green));
    // "Back" has taken the place of "Run" as the current animation, so "Run" is a change of name
    // again and begins at red.
    skin.StartAnimation(button, QStringLiteral("Run"));
    EXPECT_EQ(stripPixel(), QColor(Qt::red));
    EXPECT_TRUE(waitFor(Qt::blue));
}

TEST_F(SkinnedWindow, AnUndefinedNameChangesNothing) {
    skinAll();
    form.show();
    skin.StartAnimation(button, QStringLiteral("Slow"));
    ASSERT_TRUE(waitFor(Qt::green));
    EXPECT_NO_THROW(skin.StartAnimation(button, QStringLiteral("NoSuchAnimation")));
    EXPECT_NO_THROW(skin.StartAnimation(button, QStringLiteral("run"))); // animation names are exact
    EXPECT_EQ(stripPixel(), QColor(Qt::green));
    // Neither undefined name has displaced "Slow"; if one had, this start would go back to red.
    skin.StartAnimation(button, QStringLiteral("Slow"));
    EXPECT_EQ(stripPixel(), QColor(Qt::green)); // still the current one
}

// The program starts one animation per group on the main window every tick
// ("RL", "TL", ... in turn); each group's channel keeps its own current one.
TEST_F(SkinnedWindow, ChannelsOfOneWindowKeepTheirOwnCurrentAnimation) {
    skinAll();
    form.show();
    // Reads the strip whose left edge is at x in the client. The one at 0 is driven by "RR", the
    // one at 10 by "TR" and "TL".
    const auto at = [&](int x) { return pixel(form.client(), {x + 1, 1}); };
    skin.StartAnimation(&form, QStringLiteral("RR"));
    skin.StartAnimation(&form, QStringLiteral("TR"));
    QElapsedTimer t;
    t.start();
    // The starts are repeated while both animations run, and neither may restart or stop the
    // other. The loop ends when both strips are blue, or after five seconds.
    while (t.elapsed() < 5000 && !(at(0) == QColor(Qt::blue) && at(10) == QColor(Qt::blue))) {
        skin.StartAnimation(&form, QStringLiteral("RR"));
        skin.StartAnimation(&form, QStringLiteral("TR"));
        QTest::qWait(5);
    }
    EXPECT_EQ(at(0), QColor(Qt::blue));
    EXPECT_EQ(at(10), QColor(Qt::blue));
    // "TL" shares its channel with "TR", so the strip at 10 begins again at red while the strip at
    // 0 keeps its last frame.
    skin.StartAnimation(&form, QStringLiteral("TL"));
    EXPECT_EQ(at(0), QColor(Qt::blue));
    EXPECT_EQ(at(10), QColor(Qt::red));
}

// Polled as the program polls: the same starts again and again, with the
// names made afresh each time. Each change of name runs once, from its start.
TEST_F(SkinnedWindow, PolledStartsRunEachChangeOnce) {
    skinAll();
    form.show();
    // The event loop does not run between these starts, so no timer can move a frame on: after
    // poll("Run") the first frame must still show. fromLatin1 makes a new string each round, so a
    // repeated name has to be recognised by its characters.
    const auto poll = [&](const char *name, int times = 20) {
        for (int i = 0; i < times; ++i) {
            skin.StartAnimation(&form, QString::fromLatin1("RL"));
            skin.StartAnimation(button, QString::fromLatin1(name));
        }
    };
    poll("Run");
    EXPECT_EQ(stripPixel(), QColor(Qt::red));
    ASSERT_TRUE(waitFor(Qt::blue));
    poll("Run");
    EXPECT_EQ(stripPixel(), QColor(Qt::blue)); // finished, and left alone
    poll("Back");
    EXPECT_EQ(stripPixel(), QColor(Qt::green));
    poll("Run");
    EXPECT_EQ(stripPixel(), QColor(Qt::red)); // from its start again
    ASSERT_TRUE(waitFor(Qt::blue));
    // "Ru" is not defined and changes nothing, so the "Run" after it is still the current,
    // finished animation and stays blue.
    poll("Ru"); // a name that begins like the current one is another name
    poll("Run");
    EXPECT_EQ(stripPixel(), QColor(Qt::blue));
}

// A name over characters that are not its own is read afresh each time:
// the same address may hold another name by the next call.
TEST_F(SkinnedWindow, ANameOverBorrowedCharactersIsReadAgain) {
    skinAll();
    form.show();
    char16_t chars[] = u"Slow";
    // fromRawData does not copy: name points into chars, and writing there changes what it says.
    // Its length is fixed at 4, so the names written later must have four letters.
    const QString name = QString::fromRawData(reinterpret_cast<const QChar *>(chars), 4);
    skin.StartAnimation(button, name);
    // Repeats the start with the same string, so that anything remembered about this address is in
    // place before the characters change.
    skin.StartAnimation(button, name);
    ASSERT_TRUE(waitFor(Qt::green));
    std::copy_n(u"Back", 4, chars);
    skin.StartAnimation(button, name);
    std::copy_n(u"Slow", 4, chars);
    skin.StartAnimation(button, name);
    EXPECT_EQ(stripPixel(), QColor(Qt::red)); // "Back", then "Slow" from its start
}

// Applying an object again forgets what ran, also for starts that changed
// nothing before.
TEST_F(SkinnedWindow, StartsAfterAnObjectIsAppliedAgainRunAfresh) {
    skinAll();
    form.show();
    skin.StartAnimation(button, QStringLiteral("Run"));
    ASSERT_TRUE(waitFor(Qt::blue));
    // A start that changes nothing, made just before the object is applied again; it must not
    // cause the next "Run" to be ignored.
    skin.StartAnimation(button, QStringLiteral("Run"));
    skin.ApplySkinByName(button, QStringLiteral("Button"));
    EXPECT_EQ(stripPixel(), QColor(Qt::red)); // the layer as it starts
    skin.StartAnimation(button, QStringLiteral("Run"));
    EXPECT_TRUE(waitFor(Qt::blue));

    const auto client = [&] { return pixel(form.client(), {1, 1}); };
    skin.ApplySkinByName(&form, QStringLiteral("Window")); // defines no animation
    // "RR" does nothing on this object, twice over. Once "MainForm" is back, the same name must be
    // looked up anew and run.
    skin.StartAnimation(&form, QStringLiteral("RR"));
    skin.StartAnimation(&form, QStringLiteral("RR"));
    skin.ApplySkinByName(&form, QStringLiteral("MainForm"));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000 && client() != QColor(Qt::blue)) {
        skin.StartAnimation(&form, QStringLiteral("RR"));
        QTest::qWait(5);
    }
    EXPECT_EQ(client(), QColor(Qt::blue));
}

// Timer events anywhere in the program while `during` runs.
int timerEvents(const std::function<void()> &during) {
    struct Counter : QObject {
        int n = 0;
        bool eventFilter(QObject *, QEvent *e) override {
            // The comparison adds 1 for a timer event and 0 for any other.
            n += e->type() == QEvent::Timer;
            // Lets the event go on to its receiver; true would swallow it and stop the very timers
            // being counted.
            return false;
        }
    } counter;
    // A filter on the application object sees the events of all objects in the main thread, not
    // just those of the skin.
    qApp->installEventFilter(&counter);
    during();
    qApp->removeEventFilter(&counter);
    return counter.n;
}

TEST_F(SkinnedWindow, TheTimerRunsOnlyWhileAnAnimationRunsOnAShownWindow) {
    skinAll();
    form.show();
    // Nothing has been started yet, so a merely shown window must not keep a timer going. Any
    // other timer in the program would spoil this zero too.
    EXPECT_EQ(timerEvents([] { QTest::qWait(100); }), 0);
    EXPECT_GT(timerEvents([&] {
                  skin.StartAnimation(button, QStringLiteral("Run"));
                  QTest::qWait(100);
              }),
              0);
    ASSERT_TRUE(waitFor(Qt::blue)); // the last frame shows for the last third of the run
    // Blue appears before the run is over, so the rest of the last frame has to pass before
    // silence can be expected.
    QTest::qWait(200);
    EXPECT_EQ(timerEvents([] { QTest::qWait(100); }), 0); // finished: the timer has stopped

    skin.StartAnimation(button, QStringLiteral("Slow"));
    // Hidden right after the start, so "Slow" is still unfinished when the window is shown again.
    form.hide();
    QTest::qWait(50);
    EXPECT_EQ(timerEvents([] { QTest::qWait(100); }), 0); // hidden: stopped
    form.show();
    EXPECT_GT(timerEvents([] { QTest::qWait(100); }), 0); // shown again: it runs on
}

TEST_F(SkinnedWindow, AWindowThatGoesAwayIsForgotten) {
    skinAll();
    // Created after skinAll, so it is not covered until it is skinned itself.
    auto *extra = new forms::CommandButton(frame);
    skin.ApplySkin(extra);
    skin.StartAnimation(extra, QStringLiteral("Run"));
    // Deleted in the middle of its run, while the skin still has an animation going for it.
    delete extra;
    // A new button may be given the address of the deleted one. It must not inherit its coverage,
    // so the start has to throw.
    forms::CommandButton fresh(nullptr);
    EXPECT_THROW(skin.StartAnimation(&fresh, QStringLiteral("Run")), forms::RuntimeError);
    QTest::qWait(50); // the timer runs on without the deleted button
}

} // namespace
