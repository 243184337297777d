// Hover tracking and what one tick of Timer1 starts, with the cursor put
// where a user's would be. The skin's animation log tells which animations
// start on which window; a fresh window has none current, so its first tick
// logs every StartAnimation call, in order.
#include "cursor/cursor.h"
#include "player/mdl.h"
#include "player/tolmekfrm.h"
#include <QCursor>
#include <QDir>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QTest>
#include "loopback_servers.h"
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

using namespace player;

namespace {

struct GroupFacts {
    GroupId id;
    char letter;
    int N;
    const char *inside, *outside;
};
const GroupFacts kGroups[] = {{GroupId::Radio, 'R', 9, "RR", "RL"},
                              {GroupId::Television, 'T', 15, "TR", "TL"},
                              {GroupId::Third, 'D', 7, "DR", "DL"}};

QStringList *animationLog = nullptr;
QtMessageHandler previousHandler = nullptr;

void captureAnimations(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (animationLog && context.category && qstrcmp(context.category, "tolmek.skin.animation") == 0)
        animationLog->append(message);
    else if (previousHandler)
        previousHandler(type, context, message);
}

// A loaded and shown main window whose timers tick only when the test says.
class Hover : public ::testing::Test {
protected:
    void SetUp() override {
        QDir::setCurrent(QStringLiteral(TOLMEK_DATA_BUILD_DIR));
        QLoggingCategory::setFilterRules(QStringLiteral("tolmek.skin.animation.debug=true"));
        animationLog = &log;
        previousHandler = qInstallMessageHandler(captureAnimations);
        form = std::make_unique<TOLMEKfrm>(table);
        form->InternetGetConnectedState = [this](uint32_t *, uint32_t reserved) { return query(reserved); };
        form->Load();
        form->Timer1.stop();
        form->Timer2.stop();
        form->centreOnScreen();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Away from the window: a cursor put where it already is reports no move.
        QCursor::setPos(0, 0);
        QCoreApplication::processEvents();
        log.clear();
    }
    void TearDown() override {
        form.reset();
        qInstallMessageHandler(previousHandler);
        animationLog = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }

    // Puts the cursor there, as a user's hand would, and lets the window
    // see the move.
    void moveTo(QWidget *w, QPoint local) {
        QCursor::setPos(w->mapToGlobal(local));
        QCoreApplication::processEvents();
    }
    QStringList tick() {
        log.clear();
        form->Timer1_Timer();
        return log;
    }
    StationGroup &group(const GroupFacts &g) { return form->group(g.id); }

    StationTable table{testsupport::loopbackServers()};
    std::unique_ptr<TOLMEKfrm> form;
    QStringList log;
    std::function<int32_t(uint32_t)> query = [](uint32_t) { return 1; };
};

enum class Place { Label, ButtonOnly, Frame, ClientOutside, ScreenOutside };

const char *placeName(Place p) {
    switch (p) {
    case Place::Label: return "Label";
    case Place::ButtonOnly: return "ButtonOutsideItsLabel";
    case Place::Frame: return "FramesOwnArea";
    case Place::ClientOutside: return "WindowOutsideTheGroups";
    case Place::ScreenOutside: return "OutsideTheWindow";
    }
    return "";
}

// What one tick starts, in order, by the table of the hover animations.
QStringList expectedTick(const GroupFacts &target, int k, Place place) {
    const bool inside = place == Place::Label || place == Place::ButtonOnly || place == Place::Frame;
    const bool onElement = place == Place::Label || place == Place::ButtonOnly;
    QStringList e;
    for (const GroupFacts &g : kGroups)
        e << QStringLiteral("start TOLMEKfrm %1").arg(QLatin1String(&g == &target && inside ? g.inside : g.outside));
    if (place == Place::Label)
        e << QStringLiteral("start %1B(%2) Right").arg(target.letter).arg(k);
    for (const GroupFacts &g : kGroups)
        for (int i = 1; i <= g.N; ++i)
            if (!(&g == &target && i == k && onElement))
                e << QStringLiteral("start %1B(%2) Left").arg(g.letter).arg(i);
    return e;
}

struct TickCase {
    int group; // into kGroups
    int k;     // the hovered element, set by a move over its label
    Place place;
};

void PrintTo(const TickCase &c, std::ostream *os) {
    *os << kGroups[c.group].letter << c.k << " " << placeName(c.place);
}

class OneTick : public Hover, public ::testing::WithParamInterface<TickCase> {};

TEST_P(OneTick, StartsWhatTheCursorsPlaceCallsFor) {
    const TickCase c = GetParam();
    const GroupFacts &g = kGroups[c.group];
    forms::PictureBox *label = group(g).labels(c.k);
    moveTo(label, label->rect().center());
    ASSERT_EQ(group(g).hovered, c.k);
    switch (c.place) {
    case Place::Label:
        break;
    case Place::ButtonOnly: // the strip of the button left of its label
        moveTo(group(g).buttons(c.k), QPoint(5, 12));
        break;
    case Place::Frame: // above the first row of buttons
        moveTo(group(g).frame, QPoint(5, 5));
        break;
    case Place::ClientOutside: // above the player's frame
        moveTo(form->client(), QPoint(200, 20));
        break;
    case Place::ScreenOutside:
        moveTo(form.get(), QPoint(-5, -5));
        break;
    }
    ASSERT_EQ(group(g).hovered, c.k) << "only moves over the group's elements set it";
    EXPECT_EQ(tick(), expectedTick(g, c.k, c.place));
}

std::vector<TickCase> tickCases() {
    std::vector<TickCase> cases;
    // Radio 3, and the last elements of the other two groups.
    for (auto [group, k] : {std::pair{0, 3}, {1, 15}, {2, 7}})
        for (Place p : {Place::Label, Place::ButtonOnly, Place::Frame, Place::ClientOutside, Place::ScreenOutside})
            cases.push_back({group, k, p});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cursor, OneTick, ::testing::ValuesIn(tickCases()),
                         [](const auto &info) {
                             return std::string(1, kGroups[info.param.group].letter) +
                                    std::to_string(info.param.k) + placeName(info.param.place);
                         });

// The cursor rests on radio label 5, but the last move the group saw was
// over element 2: the group counts as outside, and button 5 gets no Left.
TEST_F(Hover, CursorOnAnElementTheGroupHasNotHeardOf) {
    forms::PictureBox *label = form->group(GroupId::Radio).labels(5);
    moveTo(label, label->rect().center());
    form->group(GroupId::Radio).hovered = 2;
    QStringList e = expectedTick(kGroups[0], 5, Place::ClientOutside);
    e.removeAll(QStringLiteral("start RB(5) Left"));
    EXPECT_EQ(tick(), e);
}

TEST_F(Hover, MovesRecordTheElementOfTheirOwnGroupAndNothingResetsIt) {
    StationGroup &r = form->group(GroupId::Radio), &t = form->group(GroupId::Television),
                 &d = form->group(GroupId::Third);
    struct Move {
        QWidget *over;
        QPoint at;
        int radio, television, third;
    };
    const Move moves[] = {
        {t.labels(4), QPoint(5, 5), 1, 4, 1},
        {form.get(), QPoint(-20, -20), 1, 4, 1}, // out of the window: stays 4
        {r.buttons(7), QPoint(5, 12), 7, 4, 1},  // the part its label leaves uncovered
        {r.labels(7), QPoint(5, 5), 7, 4, 1},
        {r.frame, QPoint(5, 5), 7, 4, 1}, // a frame's own area sets nothing
        {d.buttons(6), QPoint(130, 20), 7, 4, 6},
        {form->client(), QPoint(200, 20), 7, 4, 6},
        {t.buttons(15), QPoint(90, 3), 7, 15, 6},
        {form.get(), QPoint(-20, -20), 7, 15, 6},
    };
    for (const Move &m : moves) {
        moveTo(m.over, m.at);
        EXPECT_EQ(r.hovered, m.radio) << qPrintable(m.over->objectName());
        EXPECT_EQ(t.hovered, m.television) << qPrintable(m.over->objectName());
        EXPECT_EQ(d.hovered, m.third) << qPrintable(m.over->objectName());
    }
}

TEST_F(Hover, AMoveWithAButtonOrShiftHeldCountsTheSame) {
    struct Move {
        GroupId g;
        bool label;
        int k;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers shift;
    };
    const Move moves[] = {
        {GroupId::Television, false, 9, Qt::LeftButton, Qt::NoModifier},
        {GroupId::Third, true, 3, Qt::RightButton, Qt::ShiftModifier},
        {GroupId::Radio, true, 8, Qt::NoButton, Qt::ShiftModifier | Qt::ControlModifier},
        {GroupId::Radio, false, 2, Qt::LeftButton | Qt::MiddleButton, Qt::AltModifier},
    };
    for (const Move &m : moves) {
        StationGroup &g = form->group(m.g);
        QWidget *w = m.label ? static_cast<QWidget *>(g.labels(m.k)) : g.buttons(m.k);
        const QPoint at(6, 6);
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, m.buttons, m.shift);
        QApplication::sendEvent(w, &move);
        EXPECT_EQ(g.hovered, m.k) << qPrintable(w->objectName());
    }
}

TEST_F(Hover, CursorTestIsTrueForTheInnermostWindowAlone) {
    StationGroup &r = form->group(GroupId::Radio);
    struct Case {
        QWidget *at;
        QPoint local;
        QWidget *over; // the one window the test is true for; nullptr: none
    };
    const Case cases[] = {
        {r.labels(4), QPoint(3, 3), r.labels(4)},
        {r.buttons(4), QPoint(5, 12), r.buttons(4)},
        {r.frame, QPoint(60, 10), r.frame},
        {form.get(), QPoint(-3, 40), nullptr},
    };
    std::vector<QWidget *> group{r.frame};
    for (int k = 1; k <= r.N; ++k)
        group.insert(group.end(), {r.buttons(k), r.labels(k)});
    for (const Case &c : cases) {
        moveTo(c.at, c.local);
        cursor::POINT p;
        cursor::GetCursorPos(&p);
        EXPECT_EQ(QPoint(p.x, p.y), c.at->mapToGlobal(c.local));
        for (QWidget *w : group)
            EXPECT_EQ(IsCursorOver(w), w == c.over) << qPrintable(w->objectName()) << " at "
                                                           << qPrintable(c.at->objectName());
    }
}

// The check comes after every animation of the tick and puts the notice's
// visibility every time; a failing check ends the tick and leaves the
// notice as it was.
TEST_F(Hover, NoticeFollowsEachAnswerAndAFailingCheckLeavesIt) {
    moveTo(form.get(), QPoint(-5, -5));
    std::optional<int32_t> next;
    qsizetype startsBeforeCheck = -1;
    uint32_t reservedSeen = 99;
    query = [&](uint32_t reserved) {
        startsBeforeCheck = log.size();
        reservedSeen = reserved;
        if (!next)
            forms::raise(forms::err::DllLoad, QStringLiteral("The connection state cannot be read"));
        return *next;
    };
    struct Step {
        std::optional<int32_t> answer; // none: the check fails
        bool shown;
    };
    const Step steps[] = {{1, false}, {0, true}, {2, true}, {1, false}, {std::nullopt, false},
                          {-1, true}, {std::nullopt, true}, {1, false}};
    bool first = true;
    for (const Step &s : steps) {
        next = s.answer;
        if (s.answer)
            form->Timer1_Timer();
        else
            EXPECT_THROW(form->Timer1_Timer(), forms::RuntimeError);
        EXPECT_EQ(form->DisP->isVisibleTo(form->client()), s.shown) << (s.answer ? *s.answer : 999);
        EXPECT_EQ(reservedSeen, 0u);
        if (first) {
            EXPECT_EQ(startsBeforeCheck, 34) << "3 group animations and 31 Left before the check";
        }
        first = false;
        log.clear();
    }
}

} // namespace
