/*
 * Tests a loaded main window from the outside: it clicks controls, puts addresses into WMP or
 * calls the timer handlers, then reads back geometry, visibility and painted images. The fixture
 * builds the form from a station table on loopback servers and replaces the connection query with
 * one whose answer a test sets. Timer handlers are called directly, so a test need not wait for a
 * timer to fire. Expected pictures are cut from the sheet held by TD, the same source the form's
 * tiles are compared with. The About tests schedule their checks before opening that window,
 * because the click that opens it does not return until it closes.
 */
#include "player/aboutfrm.h"
#include "player/tolmekfrm.h"
#include <QDir>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include "qt_print.h"
#include "loopback_servers.h"
#include <gtest/gtest.h>
#include <memory>

using namespace player;

namespace {

// A loaded main window, as the program shows it, working in the folder of the skin.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        QDir::setCurrent(QStringLiteral(TOLMEK_DATA_BUILD_DIR));
        form = std::make_unique<TOLMEKfrm>(table);
        // Replaced before Load, so a query made while loading already gets the test's answer. The
        // flags pointer is not written to; the second argument is kept for checking.
        form->InternetGetConnectedState = [this](uint32_t *, uint32_t reserved) {
            lastReserved = reserved;
            return connected;
        };
        form->Load();
    }
    void show() {
        form->centreOnScreen();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // The widget that lies on top at a point of a control.
    QWidget *topAt(QWidget *control, QPoint local) {
        // Takes a point in the control's own coordinates, which may lie outside it, and maps it to
        // the client area. childAt passes over hidden widgets, so a control must be shown before
        // it can be found here.
        QWidget *c = form->client();
        return c->childAt(control->mapTo(c, local));
    }
    // Converted to RGB32 because QImage comparison is to be made between images of one format; the
    // control images are converted the same way.
    QImage sheetWindow(int x, int y, int w, int h) { return form->TD->Picture().copy(x, y, w, h).convertToFormat(QImage::Format_RGB32); }

    // Declared before form, so it is built first and destroyed after it.
    StationTable table{testsupport::loopbackServers()};
    std::unique_ptr<TOLMEKfrm> form;
    int32_t connected = 1;
    // Starts at something other than the expected 0, so a check for 0 can pass only after the
    // query has been called.
    uint32_t lastReserved = 99;
};

} // namespace

TEST_F(MainWindow, LoadLeavesIndicesNoticeAndStripAsStartUpWants) {
    for (GroupId g : {GroupId::Radio, GroupId::Television, GroupId::Third})
        EXPECT_EQ(form->group(g).hovered, 1);
    // The form is not shown in this test, so isVisible would be false for any control. isVisibleTo
    // tells whether the control would appear if the client area did.
    EXPECT_FALSE(form->DisP->isVisibleTo(form->client()));
    EXPECT_FALSE(form->TDPicture->isVisibleTo(form->client()));
    // The notice is painted already while it is hidden, so showing it later needs no further
    // drawing.
    EXPECT_EQ(form->DisP->image().convertToFormat(QImage::Format_RGB32), sheetWindow(566, 275, 281, 41));
    EXPECT_EQ(form->client()->size(), QSize(704, 511));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tolmek Persian Radio & Television"));
}

TEST_F(MainWindow, LabelsLieInFrontOfTheirButtons) {
    for (GroupId g : {GroupId::Radio, GroupId::Television, GroupId::Third}) {
        StationGroup &group = form->group(g);
        for (int k = 1; k <= group.N; ++k) {
            forms::PictureBox *label = group.labels(k);
            forms::CommandButton *button = group.buttons(k);
            EXPECT_EQ(topAt(label, label->rect().center()), label) << int(g) << " " << k;
            // Ten pixels left of the label is still on the button, because the label starts 16
            // pixels in: the point is 6 pixels from the button's left edge.
            EXPECT_EQ(topAt(label, QPoint(-10, 8)), button) << int(g) << " " << k;
            EXPECT_EQ(label->geometry().left() - button->geometry().left(), 16);
            EXPECT_TRUE(button->geometry().contains(label->geometry()));
        }
    }
    EXPECT_EQ(form->group(GroupId::Television).labels(2)->y(), 59);
    EXPECT_EQ(form->group(GroupId::Radio).buttons(9)->pos(), QPoint(16, 224));
    EXPECT_EQ(form->group(GroupId::Third).labels(7)->pos(), QPoint(216, 76));
}

TEST_F(MainWindow, StackingOfTheWindowsControls) {
    QWidget *c = form->client();
    // The third group's frame covers the bottom 5 px of the other two.
    for (QPoint p : {QPoint(340, 322), QPoint(470, 324)}) {
        // The point may hit a control inside the frame rather than the frame itself; either proves
        // that the frame is in front.
        QWidget *w = c->childAt(p);
        EXPECT_TRUE(w == form->DFrame || form->DFrame->isAncestorOf(w));
    }
    // Load leaves both hidden and childAt ignores hidden widgets, so they must be shown before
    // their order can be tested. The points sampled, every 4 pixels, span x 48 to 320 and y 400 to
    // 432, an area of 273 x 33 like the strip's.
    form->DisP->show();
    form->TDPicture->show();
    for (int y = 400; y < 433; y += 4)
        for (int x = 48; x < 321; x += 4)
            ASSERT_EQ(c->childAt(x, y), form->DisP) << x << "," << y;
    EXPECT_EQ(form->WMP->geometry(), QRect(0, 0, 288, 277));
    EXPECT_EQ(form->PMP->geometry(), QRect(28, 63, 288, 277));
    EXPECT_TRUE(form->TD->isHidden());
    // The client area is 511 high, so TD lies below its visible part as well as being hidden.
    EXPECT_GE(form->TD->y(), 511);
}

TEST_F(MainWindow, EveryButtonAndLabelPlaysItsOwnEntry) {
    show();
    for (GroupId g : {GroupId::Radio, GroupId::Television, GroupId::Third}) {
        StationGroup &group = form->group(g);
        for (int k = 1; k <= group.N; ++k) {
            const QString &address = table.entry(g, k).address;
            // Cleared before both clicks; otherwise the address left by the button would let a
            // dead label pass.
            form->WMP->setURL(QString());
            QTest::mouseClick(group.buttons(k), Qt::LeftButton, {}, QPoint(5, 12));
            EXPECT_EQ(form->WMP->URL(), address) << "button " << int(g) << " " << k;
            form->WMP->setURL(QString());
            QTest::mouseClick(group.labels(k), Qt::LeftButton, {}, QPoint(6, 8));
            EXPECT_EQ(form->WMP->URL(), address) << "label " << int(g) << " " << k;
        }
    }
}

TEST_F(MainWindow, TitleStripFollowsThePlayersAddress) {
    const QImage blank = [] {
        QImage i(273, 33, QImage::Format_RGB32);
        i.fill(qRgb(169, 169, 169));
        return i;
    }();
    // Read anew at each call, since the image changes with the address.
    auto strip = [&] { return form->TDPicture->image().convertToFormat(QImage::Format_RGB32); };
    auto tile = [&](GroupId g, int k) {
        const StationEntry &e = table.entry(g, k);
        return sheetWindow(e.tileX, e.tileY, 273, 33);
    };
    // Compares grey levels with a tolerance of 6: against 169, a pixel of 163 passes and one of
    // 162 fails. The loops run over the size of a, so b must be at least as large.
    auto near = [](const QImage &a, const QImage &b) {
        // The blank is a stretch of a JPEG's corner: allow its small noise.
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 6)
                    return false;
        return true;
    };

    // No address has been put yet, so this first call covers the empty case and must also make the
    // strip visible.
    form->Timer2_Timer();
    EXPECT_TRUE(form->TDPicture->isVisibleTo(form->client()));
    EXPECT_TRUE(near(strip(), blank)) << "empty address: blank grey";

    struct Step {
        QString url;
        // A predicate instead of an image, because tiles must match exactly while the blank is
        // matched with tolerance.
        std::function<bool(const QImage &)> shows;
        const char *what;
    };
    const QString tv13 = table.entry(GroupId::Television, 13).address;
    // The order matters: an unknown address must keep the tile of the step before, so it follows
    // radio 1, and the address in another case follows television 13. Where a step gives sheet
    // coordinates as numbers, it checks the station table too; tile() takes them from that table
    // and would agree with a wrong entry.
    const Step steps[] = {
        {table.entry(GroupId::Radio, 1).address, [&](const QImage &s) { return s == tile(GroupId::Radio, 1); }, "radio 1"},
        {QStringLiteral("http://elsewhere.test/x"), [&](const QImage &s) { return s == tile(GroupId::Radio, 1); }, "unknown keeps radio 1"},
        {tv13, [&](const QImage &s) { return s == tile(GroupId::Television, 13); }, "television 13"},
        {QString(tv13).replace(QLatin1String(".ASX"), QLatin1String(".asx")), [&](const QImage &s) { return s == tile(GroupId::Television, 13); }, "case differs: unchanged"},
        {table.entry(GroupId::Television, 6).address, [&](const QImage &s) { return s == sheetWindow(283, 419, 273, 33); }, "television 6: news tile, row 12"},
        {table.entry(GroupId::Television, 7).address, [&](const QImage &s) { return s == sheetWindow(283, 342, 273, 33); }, "television 7: row 10"},
        {table.entry(GroupId::Television, 8).address, [&](const QImage &s) { return s == sheetWindow(283, 381, 273, 33); }, "television 8: row 11"},
        {table.entry(GroupId::Third, 1).address, [&](const QImage &s) { return s == sheetWindow(0, 1, 273, 33); }, "third 1 from one row down"},
        {QString(), [&](const QImage &s) { return near(s, blank); }, "empty again: blank"},
    };
    for (const Step &step : steps) {
        // setURL alone does not finish a step: the handler has to run afterwards to bring the
        // strip in line with the address.
        form->WMP->setURL(step.url);
        form->Timer2_Timer();
        EXPECT_TRUE(step.shows(strip())) << step.what;
    }
    // Every entry shows its own tile.
    for (GroupId g : {GroupId::Radio, GroupId::Television, GroupId::Third})
        for (int k = 1; k <= form->group(g).N; ++k) {
            form->WMP->setURL(table.entry(g, k).address);
            form->Timer2_Timer();
            EXPECT_EQ(strip(), tile(g, k)) << int(g) << " " << k;
        }
}

TEST_F(MainWindow, NoticeShowsForEveryAnswerButConnected) {
    // Only exactly 1 counts as connected: 2 and -1 are non-zero and still show the notice. The
    // last pair returns to 1 to check that a shown notice is hidden again.
    for (auto [answer, shown] : {std::pair{1, false}, {0, true}, {2, true}, {-1, true}, {1, false}}) {
        connected = answer;
        form->Timer1_Timer();
        EXPECT_EQ(form->DisP->isVisibleTo(form->client()), shown) << answer;
        EXPECT_EQ(lastReserved, 0u);
    }
}

namespace {

// The least a MouseDown source needs here: a name that the test chooses.
class NamedObject : public skin::SkinObject {
public:
    explicit NamedObject(QString n) : name(std::move(n)) {}
    QString GetName() const override { return name; }
    QString name;
};

} // namespace

TEST_F(MainWindow, AboutOpensCentredAndClosesOnlyForAboutForm) {
    show();
    // The second place puts the window's top left corner at negative coordinates; the About window
    // must stay centred on the main window there too.
    for (QPoint place : {QPoint(100, 80), QPoint(-300, -200), QPoint(900, 700)}) {
        form->moveOuterTo(place);
        QCoreApplication::processEvents();
        QRect aboutAt;
        std::vector<bool> stillOpen;
        // Queued before the click, since click() below blocks until the About window is gone. The
        // lambda runs in the event loop that turns meanwhile, and its references to local
        // variables stay valid for that time.
        QTimer::singleShot(0, [&] {
            Aboutfrm *about = form->about();
            ASSERT_NE(about, nullptr);
            aboutAt = about->geometry();
            // Other names, or the right name in another case, close nothing.
            for (const char *name : {"MainForm", "aboutform", "DFrame"}) {
                NamedObject source{QLatin1String(name)};
                emit form->SKN.MouseDown(&source, skin::SkinMouse::Left, 3, 3);
                // form->about() is tested first, so the about pointer is not followed once the
                // window has gone. The results are collected here and compared after the click
                // returns.
                stillOpen.push_back(form->about() != nullptr && about->isVisible());
            }
            NamedObject source{QStringLiteral("AboutForm")};
            // The right button is used here and the left one above, so it is the name that
            // decides, not the button.
            emit form->SKN.MouseDown(&source, skin::SkinMouse::Right, 3, 3);
        });
        form->cmdAbout->click(); // returns once the About window is gone
        EXPECT_EQ(form->about(), nullptr);
        EXPECT_EQ(stillOpen, (std::vector<bool>{true, true, true}));
        const QRect outer = form->outerGeometry();
        EXPECT_EQ(aboutAt.size(), QSize(424, 269));
        // One pixel of slack, because centres are whole numbers: an odd size, such as the height
        // of 269, has to be rounded when halved.
        EXPECT_LE(std::abs(aboutAt.center().x() - outer.center().x()), 1) << place.x();
        EXPECT_LE(std::abs(aboutAt.center().y() - outer.center().y()), 1) << place.y();
    }
}

TEST_F(MainWindow, AboutBlocksClicksOnTheMainWindowAndEscapeCloses) {
    show();
    forms::CommandButton *r1 = form->group(GroupId::Radio).buttons(1);
    // Sent to the window's handle, not to the button, so that it takes the path on which a modal
    // window blocks input. The position is therefore mapped to the form. This first click is the
    // control: without it, a click that never works would look like a blocked one.
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, r1->mapTo(form.get(), QPoint(5, 12)));
    ASSERT_EQ(form->WMP->URL(), table.entry(GroupId::Radio, 1).address) << "the same click works without the About window";
    // Cleared so that the blocked click, aimed at the same button, would show as a change of
    // address.
    form->WMP->setURL(QString());
    const QString before = form->WMP->URL();
    QTimer::singleShot(0, [&] {
        Aboutfrm *about = form->about();
        ASSERT_NE(about, nullptr);
        // Input to the main window is blocked while the About window is up:
        // a click sent as the window system sends it sets nothing.
        forms::CommandButton *b = form->group(GroupId::Radio).buttons(1);
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, b->mapTo(form.get(), QPoint(5, 12)));
        EXPECT_EQ(form->WMP->URL(), before);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent straight to the About window and handled before sendEvent returns, so an event on
        // the stack will do. Closing the window is also what lets the click below return.
        QCoreApplication::sendEvent(about, &escape);
    });
    form->cmdAbout->click();
    EXPECT_EQ(form->about(), nullptr);
}
