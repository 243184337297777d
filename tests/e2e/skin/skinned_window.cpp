// A window laid out as the program's main window (frames, station buttons
// with label pictures in front of them, the player's box, the title strip,
// the About button), skinned as the program's Load skins it, with a small
// hover loop that starts the group and button animations. Run in the
// directory holding Tolmek.data. Options: --about opens the About window
// (a press on it closes it).
#include "forms/application.h"
#include "forms/controls.h"
#include "skin/skin.h"
#include <QCursor>
#include <QPainter>
#include <QTimer>
#include <vector>

namespace {

// labelWidths and texts run in parallel, one entry per station. The loops count by labelWidths, so
// texts must be at least as long.
struct Column {
    int buttonLeft, top, buttonWidth;
    std::vector<int> labelWidths;
    std::vector<const char16_t *> texts;
};

// Place, columns and animation names come from the initialiser in main; frame and stations are
// filled in as the controls are created.
struct Group {
    QRect place;
    std::vector<Column> columns;
    const char *in, *out;
    forms::Frame *frame = nullptr;
    std::vector<std::pair<forms::CommandButton *, forms::PictureBox *>> stations;
};

// Stands in for the program's label resources: draws the text on an opaque grey picture, 17 pixels
// high like the label box and starting 2 pixels in from the left.
QImage labelPicture(int width, const QString &text) {
    QImage img(width, 17, QImage::Format_RGB32);
    img.fill(QColor(0x3a, 0x3a, 0x3a));
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(QStringLiteral("Noto Sans Arabic"));
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(QColor(0xf2, 0xf2, 0xf2));
    p.drawText(QRect(2, 0, width - 2, 17), Qt::AlignLeft | Qt::AlignVCenter, text);
    return img;
}

} // namespace

int main(int argc, char **argv) {
    forms::Application app(argc, argv);
    const bool about = app.arguments().contains(QStringLiteral("--about"));

    forms::Form main(QSize(704, 511));
    main.setWindowTitle(QStringLiteral("Tolmek Persian Radio & Television"));
    QWidget *client = main.client();

    // Created back to front: later siblings lie in front.
    auto *fwmp = new forms::Frame(client);
    fwmp->setGeometry(16, 45, 313, 312);
    auto *pmp = new forms::PictureBox(client, Qt::black);
    pmp->setGeometry(28, 63, 288, 277);

    std::vector<Group> groups = {
        {{336, 45, 121, 280},
         {{16, 32, 90, {39, 39, 31, 31, 23, 31, 63, 55, 31},
           {u"سراسری", u"فرهنگ", u"جوان", u"قرآن", u"پیام", u"معارف", u"معارف (ENG)", u"صدای آشنا", u"ورزش"}}},
         "RR", "RL", nullptr, {}},
        {{464, 45, 225, 280},
         {{16, 32, 90, {47, 39, 39, 55, 55, 47, 63, 55},
           {u"شبکه یک", u"شبکه دو", u"شبکه سه", u"شبکه چهار", u"شبکه تهران", u"شبکه خبر", u"شبکه آموزش", u"شبکه قرآن"}},
          {112, 32, 97, {71, 71, 71, 55, 55, 55, 55},
           {u"جام جم (یک)", u"جام جم (دو)", u"جام جم (سه)", u"شبکه لبیک", u"شبکه سلام", u"شبکه قدس", u"Press TV"}}},
         "TR", "TL", nullptr, {}},
        {{336, 320, 353, 134},
         {{16, 24, 177, {125, 151, 151, 151},
           {u"حرم عبدالعظیم حسنی (ع)", u"حرم امام رضا (ع) - صحن انقلاب", u"حرم امام رضا (ع) - صحن جمهوری",
            u"حرم امام رضا (ع) - روضه منوره"}},
          {200, 24, 137, {111, 111, 111}, {u"حرم امام علی (ع)", u"حرم امام حسین (ع)", u"حرم حضرت عباس (ع)"}}},
         "DR", "DL", nullptr, {}},
    };
    // Only the first two frames are created here; the third follows the About button, because
    // creation order sets the stacking.
    for (int g : {0, 1}) {
        groups[size_t(g)].frame = new forms::Frame(client);
        groups[size_t(g)].frame->setGeometry(groups[size_t(g)].place);
    }
    auto *cmdAbout = new forms::CommandButton(client);
    cmdAbout->setGeometry(8, 472, 81, 25);
    cmdAbout->setText(QStringLiteral("About"));
    groups[2].frame = new forms::Frame(client);
    groups[2].frame->setGeometry(groups[2].place);
    // Takes its place in the layout but stays hidden throughout.
    auto *strip = new forms::PictureBox(client);
    strip->setGeometry(48, 400, 273, 33);
    strip->hide();

    for (Group &g : groups) {
        // All buttons of a group are created before its first label, so every label lies in front
        // of every button. The label slot stays null until the second pass.
        for (const Column &c : g.columns)
            for (size_t k = 0; k < c.labelWidths.size(); ++k) {
                auto *b = new forms::CommandButton(g.frame);
                b->setGeometry(c.buttonLeft, c.top + 24 * int(k), c.buttonWidth, 25);
                g.stations.push_back({b, nullptr});
            }
        // Counts on across the columns, matching the order of the first pass: in the second group,
        // the second column starts at i = 8.
        size_t i = 0;
        for (const Column &c : g.columns)
            for (size_t k = 0; k < c.labelWidths.size(); ++k, ++i) {
                auto *l = new forms::PictureBox(g.frame);
                // For k = 2 in a column with top 32, the button is at 80 and the label at 84.
                l->setGeometry(c.buttonLeft + 16, c.top + 4 + 24 * int(k), c.labelWidths[k], 17);
                l->setPicture(labelPicture(c.labelWidths[k], QString::fromUtf16(c.texts[k])));
                g.stations[i].second = l;
            }
    }

    skin::Skin skin;
    std::unique_ptr<forms::Form> aboutForm;
    // The handler holds references to locals of main, which stay alive while app.exec runs.
    // aboutForm is null until the About window is first opened, hence the check.
    QObject::connect(&skin, &skin::Skin::MouseDown, [&](skin::SkinObject *source, skin::SkinMouse, int, int) {
        if (source->GetName() == QLatin1String("AboutForm") && aboutForm)
            aboutForm->close();
    });
    // The order matters: load, then the general look, then the named objects over it. If LoadSkin
    // throws, the remaining calls are skipped.
    forms::guarded([&] {
        skin.LoadSkin(QStringLiteral("Tolmek.data"));
        skin.ApplySkin(&main);
        skin.ApplySkinByName(&main, QStringLiteral("MainForm"));
        skin.ApplySkinByName(groups[2].frame, QStringLiteral("DFrame"));
    });
    main.centreOnScreen();
    main.show();

    // The hover loop, in short: the window under the cursor decides.
    QTimer hover;
    // On each tick every group gets its in or out animation, and every button gets Right, Left or
    // nothing. The timer is declared after the skin and the groups, so it is destroyed before
    // them.
    QObject::connect(&hover, &QTimer::timeout, [&] {
        forms::guarded([&] {
            // Null when no widget of this program is under the cursor. It then matches nothing, so
            // all groups play their out animation and all buttons Left.
            const QWidget *under = QApplication::widgetAt(QCursor::pos());
            for (Group &g : groups) {
                bool inside = under == g.frame;
                // The cursor may be on any station of the group, not only on the one last moved
                // over, so every button and label is compared.
                for (auto &[b, l] : g.stations)
                    inside = inside || under == b || under == l;
                skin.StartAnimation(&main, QString::fromLatin1(inside ? g.in : g.out));
                // Only the label triggers Right. With the cursor on the button itself nothing is
                // started, so the button keeps its current state.
                for (auto &[b, l] : g.stations) {
                    if (under == l)
                        skin.StartAnimation(b, QStringLiteral("Right"));
                    else if (under != b)
                        skin.StartAnimation(b, QStringLiteral("Left"));
                }
            }
        });
    });
    hover.start(10);

    // Each call makes a fresh form; the unique_ptr owns it until the next opening replaces it or
    // main returns. The skin is applied before show, so the window does not first appear
    // unskinned.
    const auto openAbout = [&] {
        aboutForm = std::make_unique<forms::Form>(QSize(424, 269));
        aboutForm->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        aboutForm->setWindowTitle(QStringLiteral("About"));
        aboutForm->setWindowModality(Qt::ApplicationModal);
        const QRect outer = main.outerGeometry();
        // Half of the form's 424 by 269 pixels, with 134.5 cut to 134, centres it over the main
        // window's outer rectangle.
        aboutForm->move(outer.center() - QPoint(212, 134));
        skin.ApplySkinByName(aboutForm.get(), QStringLiteral("AboutForm"));
        aboutForm->show();
    };
    QObject::connect(cmdAbout, &forms::CommandButton::Click, openAbout);
    // A zero delay queues the call until the event loop runs, so the About window opens after
    // app.exec has started.
    if (about)
        QTimer::singleShot(0, openAbout);
    return app.exec();
}
