/*
 * Builds the main window, skins it and runs it from control events and two timers. The constructor
 * creates the controls and connects the handlers; Load must follow, since it loads the skin, sets
 * the starting hover state and starts the timers. Clicks pass a station's address to the player,
 * and the title timer reads the player's address back to choose the picture for the strip. Mouse
 * moves only record a hovered element per group, while the animation timer asks where the cursor
 * really is. The About window is a local of its click handler, reachable through about_ while it
 * is open.
 */
#include "tolmekfrm.h"
#include "aboutfrm.h"
#include "assets.h"
#include "mdl.h"
#include "network/connectivity.h"
#include <QImage>

namespace player {

namespace {


// Where a group's buttons and labels lie in its frame.
struct Column {
    // Numbered from 1 within the group, both ends included.
    int first, last;  // elements
    int buttonLeft;   // the label lies 16 px right of it
    int firstTop;     // of the first button; the label lies 4 px below
    int buttonWidth;
};
// labelWidths runs on across the columns: television's second column begins at element 9, whose
// width is labelWidths[8]. Its size also becomes the group's N, so it must match the last element
// of the last column.
struct Layout {
    QRect frame;
    std::vector<Column> columns;
    std::vector<int> labelWidths;
    const char *inside, *outside;
};

// The layouts are built on first use and live until the program ends, so the reference stays
// valid. An id other than Radio or Television gets the third group's layout.
const Layout &layoutOf(GroupId id) {
    static const Layout radio{QRect(336, 45, 121, 280),
                              {{1, 9, 16, 32, 90}},
                              {39, 39, 31, 31, 23, 31, 63, 55, 31},
                              "RR", "RL"};
    static const Layout television{QRect(464, 45, 225, 280),
                                   {{1, 8, 16, 32, 90}, {9, 15, 112, 32, 97}},
                                   {47, 39, 39, 55, 55, 47, 63, 55, 71, 71, 71, 55, 55, 55, 55},
                                   "TR", "TL"};
    static const Layout third{QRect(336, 320, 353, 134),
                              {{1, 4, 16, 24, 177}, {5, 7, 200, 24, 137}},
                              {125, 151, 151, 151, 111, 111, 111},
                              "DR", "DL"};
    return id == GroupId::Radio ? radio : id == GroupId::Television ? television : third;
}

// Buttons are one pixel higher than the row pitch, so neighbours in a column overlap by a pixel
// and their stacking order shows there.
constexpr int kRowPitch = 24, kButtonHeight = 25, kLabelHeight = 17;

// raise() puts a widget in front of all its siblings, so the last one listed ends up frontmost.
void raiseInOrder(std::initializer_list<QWidget *> backToFront) {
    for (QWidget *w : backToFront)
        w->raise();
}

} // namespace

const QString TOLMEKfrm::SkinFile = QStringLiteral("Tolmek.data");

// Keeps a reference to the table, which must outlive the window. Nothing is skinned and no timer
// runs until Load.
TOLMEKfrm::TOLMEKfrm(const StationTable &table)
    : forms::Form(QSize(704, 511)), table_(table) {
    // Decoding the pictures is most of the time it takes to build the window:
    // they decode on worker threads while the controls are made, started
    // here unless the program has started them already. Waited for only
    // once the controls exist.
    assets::prefetch();

    setWindowTitle(QStringLiteral("Tolmek Persian Radio & Television"));
    setWindowIcon(QIcon(assets::iconPath));
    // Held as a replaceable function and called on each Timer1 tick, so a substitute takes effect
    // at once.
    InternetGetConnectedState = network::InternetGetConnectedState;
    QWidget *c = client();

    FWMP = new forms::Frame(c);
    FWMP->setGeometry(16, 45, 313, 312);
    PMP = new forms::PictureBox(c, palette().color(QPalette::Base));
    PMP->setGeometry(28, 63, 288, 277);
    // The player is a child of PMP, so its position is relative to that box and it fills it
    // completely.
    WMP = new media::MediaPlayer(PMP, media::PlayerSettings{});
    WMP->setGeometry(0, 0, 288, 277);
    RFrame = new forms::Frame(c);
    TFrame = new forms::Frame(c);
    cmdAbout = new forms::CommandButton(c);
    cmdAbout->setText(QStringLiteral("About"));
    cmdAbout->setGeometry(8, 472, 81, 25);
    DFrame = new forms::Frame(c);
    TDPicture = new forms::PictureBox(c);
    TDPicture->setGeometry(48, 400, 273, 33);
    TDPicture->hide();
    DisP = new forms::PictureBox(c);
    DisP->setGeometry(40, 400, 281, 41);
    DisP->hide();

    // The ids must be set before buildGroup, which picks the layout by them. The array order must
    // match GroupId, because group() uses the id as the index.
    groups_[0].id = GroupId::Radio;
    groups_[1].id = GroupId::Television;
    groups_[2].id = GroupId::Third;
    buildGroup(groups_[0], RFrame);
    buildGroup(groups_[1], TFrame);
    buildGroup(groups_[2], DFrame);
    raiseInOrder({FWMP, PMP, RFrame, TFrame, cmdAbout, DFrame, TDPicture, DisP});
    // Never shown: it only holds the tile sheet, from which the title strip and the offline notice
    // are painted.
    TD = new forms::ImageControl(c, assets::picture(assets::tileSheetPath));
    TD->move(8, 520);
    TD->hide();
    for (StationGroup &g : groups_)
        for (int k = 1; k <= g.N; ++k)
            g.labels(k)->setPicture(assets::picture(table.entry(g.id, k).label));

    // Controls carry their names, as logs and tests know them.
    setObjectName(QStringLiteral("TOLMEKfrm"));
    for (auto [control, name] : {std::pair<QWidget *, const char *>{DisP, "DisP"}, {TDPicture, "TDPicture"},
                                 {DFrame, "DFrame"}, {cmdAbout, "cmdAbout"}, {TFrame, "TFrame"},
                                 {RFrame, "RFrame"}, {PMP, "PMP"}, {FWMP, "FWMP"}, {TD, "TD"}})
        control->setObjectName(QLatin1String(name));

    // Stacking inside the frames, back to front.
    StationGroup &r = group(GroupId::Radio), &t = group(GroupId::Television), &d = group(GroupId::Third);
    // Labels lie on top of their buttons, so they have to be raised later to stay visible and
    // receive the mouse.
    for (int k = 1; k <= 9; ++k)
        r.buttons(k)->raise();
    for (int k = 1; k <= 9; ++k)
        r.labels(k)->raise();
    for (auto [from, to] : {std::pair{1, 8}, std::pair{9, 14}}) {
        for (int k = from; k <= to; ++k)
            t.buttons(k)->raise();
        for (int k = from; k <= to; ++k)
            t.labels(k)->raise();
    }
    t.buttons(15)->raise();
    t.labels(15)->raise();
    for (int k = 1; k <= 4; ++k)
        d.buttons(k)->raise();
    d.labels(1)->raise();
    for (int k = 5; k <= 7; ++k)
        d.buttons(k)->raise();
    for (int k = 2; k <= 7; ++k)
        d.labels(k)->raise();

    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(1);
    Timer2.setTimerType(Qt::PreciseTimer);
    Timer2.setInterval(1);
    // The timers are connected here but started at the end of Load, because their handlers need
    // the skin and a hovered element of at least 1.
    connect(&Timer1, &QTimer::timeout, this, [this] { forms::guarded([this] { Timer1_Timer(); }); });
    connect(&Timer2, &QTimer::timeout, this, [this] { forms::guarded([this] { Timer2_Timer(); }); });
    connect(cmdAbout, &forms::CommandButton::Click, this, [this] { forms::guarded([this] { cmdAbout_Click(); }); });
    connect(&SKN, &skin::Skin::MouseDown, this,
            [this](skin::SkinObject *source, skin::SkinMouse button, int x, int y) {
                forms::guarded([&] { SKN_MouseDown(source, button, x, y); });
            });
}

TOLMEKfrm::~TOLMEKfrm() = default;

// Creates a group's buttons and labels in index order, so that position k in both control arrays,
// in the layout and in the station table means the same station.
void TOLMEKfrm::buildGroup(StationGroup &g, forms::Frame *frame) {
    const Layout &layout = layoutOf(g.id);
    g.frame = frame;
    g.N = static_cast<int>(layout.labelWidths.size());
    g.inside = QLatin1String(layout.inside);
    g.outside = QLatin1String(layout.outside);
    frame->setGeometry(layout.frame);
    for (const Column &col : layout.columns) {
        for (int k = col.first; k <= col.last; ++k) {
            // Television element 10 is the second of its column: its button is at top 32 + 24 * 1
            // = 56, its label at 60, 16 pixels in from the button's left edge of 112.
            const int top = col.firstTop + kRowPitch * (k - col.first);
            auto *button = new forms::CommandButton(frame);
            button->setGeometry(col.buttonLeft, top, col.buttonWidth, kButtonHeight);
            g.buttons.add(button);
            button->setObjectName(QStringLiteral("%1B(%2)").arg(QLatin1Char(layout.inside[0])).arg(k));
            auto *label = new forms::PictureBox(frame);
            // Television's second label lies one pixel higher than the rule gives: 59 instead of
            // 60.
            const int labelTop = (g.id == GroupId::Television && k == 2) ? top + 3 : top + 4;
            label->setGeometry(col.buttonLeft + 16, labelTop, layout.labelWidths[size_t(k - 1)], kLabelHeight);
            g.labels.add(label);
            label->setObjectName(QStringLiteral("%1Pic(%2)").arg(QLatin1Char(layout.inside[0])).arg(k));

            // Captured by value in the handlers below. It points into the groups_ array member,
            // whose elements do not move while the window lives; capturing the parameter g by
            // reference would tie the handlers to this call.
            StationGroup *gp = &g;
            connect(button, &forms::CommandButton::Click, this,
                    [this, gp, button] { forms::guarded([&] { B_Click(*gp, button->Index()); }); });
            connect(label, &forms::PictureBox::Click, this,
                    [this, gp, label] { forms::guarded([&] { Pic_Click(*gp, label->Index()); }); });
            connect(button, &forms::CommandButton::MouseMove, this,
                    [this, gp, button] { forms::guarded([&] { B_MouseMove(*gp, button->Index()); }); });
            connect(label, &forms::PictureBox::MouseMove, this,
                    [this, gp, label] { forms::guarded([&] { Pic_MouseMove(*gp, label->Index()); }); });
        }
    }
}

// Call once before showing the window. An error from LoadSkin leaves the window unskinned and both
// timers stopped.
void TOLMEKfrm::Load() {
    SKN.LoadSkin(SkinFile);
    // The general look comes first, since it covers the window and its children by kind; the two
    // named objects then replace it on the window and on DFrame.
    SKN.ApplySkin(hWnd());
    SKN.ApplySkinByName(hWnd(), QStringLiteral("MainForm"));
    SKN.ApplySkinByName(DFrame->hWnd(), QStringLiteral("DFrame"));
    DisP->PaintPicture(TD->Picture(), 0, 0, {}, {}, 566, 275);
    // Elements count from 1, so the initial 0 would name no button or label when Timer1 first
    // looks up the hovered one.
    for (StationGroup &g : groups_)
        g.hovered = 1;
    Timer1.start();
    Timer2.start();
}

// ---- Stream selection ----

void TOLMEKfrm::B_Click(StationGroup &g, int Index) {
    // The address comes from the first button, counted from 1, whose Value equals the clicked
    // one's, not directly from Index.
    const bool v = g.buttons(Index)->Value();
    for (int k = 1; k <= g.N; ++k) {
        if (g.buttons(k)->Value() == v) {
            WMP->setURL(table_.entry(g.id, k).address);
            return;
        }
    }
}

// Finds the station by the label's picture: the first label holding the same Picture value
// supplies the address.
void TOLMEKfrm::Pic_Click(StationGroup &g, int Index) {
    const qint64 d = g.labels(Index)->Picture();
    for (int k = 1; k <= g.N; ++k) {
        if (g.labels(k)->Picture() == d) {
            WMP->setURL(table_.entry(g.id, k).address);
            return;
        }
    }
}

// ---- Hover tracking ----

void TOLMEKfrm::B_MouseMove(StationGroup &g, int Index) { g.hovered = g.buttons(Index)->Index(); }

// Label and button of a station record the same element. It is not reset when the mouse leaves, so
// Timer1_Timer checks the cursor itself.
void TOLMEKfrm::Pic_MouseMove(StationGroup &g, int Index) { g.hovered = g.labels(Index)->Index(); }

// ---- Hover animations and the offline notice ----

void TOLMEKfrm::Timer1_Timer() {
    // With the cursor on Radio's label 3, and 3 the hovered element, one tick starts RR, TL and DL
    // on the main window, Right on that button and Left on the other 30 buttons. With the cursor
    // on a button itself, that button gets neither Right nor Left.
    static const QString Right = QStringLiteral("Right"), Left = QStringLiteral("Left");

    // Group stage: inside while the cursor is over the hovered label, the
    // hovered button or the frame's own area.
    for (StationGroup &g : groups_) {
        // IsCursorOver matches only the innermost window, so being over a label does not count as
        // being over its button or frame; hence three separate questions.
        forms::HWND frame = g.frame->hWnd();
        forms::HWND button = g.buttons(g.hovered)->hWnd();
        forms::HWND label = g.labels(g.hovered)->hWnd();
        const bool overLabel = IsCursorOver(label); // all three always asked
        const bool overButton = IsCursorOver(button);
        const bool overFrame = IsCursorOver(frame);
        // The conditional binds more weakly than ||, so all three answers together choose the
        // name. The group animations belong to the main window, not to the group's frame.
        SKN.StartAnimation(hWnd(), overLabel || overButton || overFrame ? g.inside : g.outside);
    }
    // Right stage: the hovered button while the cursor is over its label.
    for (StationGroup &g : groups_) {
        if (IsCursorOver(g.labels(g.hovered)->hWnd()))
            SKN.StartAnimation(g.buttons(g.hovered)->hWnd(), Right);
    }
    // Left stage: every button whose button and label are both away from the cursor.
    for (StationGroup &g : groups_) {
        for (g.loop = 1; g.loop <= g.N; ++g.loop) {
            forms::HWND button = g.buttons(g.loop)->hWnd();
            forms::HWND label = g.labels(g.loop)->hWnd();
            const bool overLabel = IsCursorOver(label); // both always asked
            const bool overButton = IsCursorOver(button);
            if (!overLabel && !overButton)
                SKN.StartAnimation(g.buttons(g.loop)->hWnd(), Left);
        }
    }

    // Connectivity stage.
    DisP->setVisible(InternetGetConnectedState(&connectionFlags_, reserved_) != 1);
}

// ---- Title strip ----

void TOLMEKfrm::Timer2_Timer() {
    // Three outcomes: an empty address paints the sheet's idle part from (10, 10), a known one
    // paints its station's tile, and an unknown one keeps the picture painted last.
    const QString &url = WMP->URL();
    const StationEntry *found = nullptr;
    if (url.isEmpty()) {
        TDPicture->PaintPicture(TD->Picture(), 0, 0, 290, 40, {}, {}, 10, 10);
    } else {
        for (GroupId id : {GroupId::Radio, GroupId::Third, GroupId::Television}) {
            for (const StationEntry &e : table_.group(id)) {
                if (e.address == url) {
                    found = &e;
                    break;
                }
            }
            // The inner break leaves only the group's loop; this one ends the search.
            if (found)
                break;
        }
        if (found)
            TDPicture->PaintPicture(TD->Picture(), 0, 0, {}, {}, found->tileX, found->tileY);
    }
    // The strip starts hidden and appears with the first tick, after something has been painted if
    // the address was empty or known.
    TDPicture->setVisible(true);
}

// ---- About window ----

void TOLMEKfrm::cmdAbout_Click() {
    // The window lives on the stack, which works because Show returns only after it has been
    // unloaded or failed to load.
    Aboutfrm window(*this);
    about_ = &window;
    // Clears about_ on every way out, an exception included. Declared after window, it is
    // destroyed first, so about_ never points to a destroyed window.
    struct Clear {
        Aboutfrm *&p;
        ~Clear() { p = nullptr; }
    } clear{about_};
    window.Show();
}

// Unload ends the nested event loop in Aboutfrm::Show, which lets cmdAbout_Click finish. The name
// is compared with exact case; a skin that spells it otherwise is handled by
// Aboutfrm::mousePressEvent.
void TOLMEKfrm::SKN_MouseDown(skin::SkinObject *Source, skin::SkinMouse, int, int) {
    if (Source->GetName() == QLatin1String("AboutForm") && about_)
        about_->Unload();
}

} // namespace player
