// Draws the images of the skin "Tolmek" into the given directory.
// The places below are the main window's client-area layout; skin.json
// places its layers at the same spots.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

// ---- palette ----
const QColor Ink(0x0d, 0x10, 0x14);
// CaptionBottom has the same value as Body, so the caption's gradient ends in the colour of the
// frame around it. Change both together.
const QColor CaptionTop(0x36, 0x3f, 0x50), CaptionBottom(0x22, 0x28, 0x33);
const QColor Body(0x22, 0x28, 0x33), BodyInner(0x16, 0x1a, 0x21);
// The glow in emblem and the light and thin rule in about repeat Accent's three numbers with an
// alpha of their own, so a new accent must be entered there too.
const QColor Accent(0x2b, 0xc9, 0xbc), AccentLight(0x5f, 0xe3, 0xd6), AccentDeep(0x12, 0x8f, 0x86);
const QColor TabTop(0x40, 0x49, 0x5b), TabBottom(0x2b, 0x32, 0x3f);
const QColor PanelTop(0xff, 0xff, 0xff), PanelBottom(0xf3, 0xf5, 0xf8), PanelLine(0xbf, 0xc7, 0xd2);
const QColor StripGrey(0xa9, 0xa9, 0xa9); // the blank title strip's own grey

// ---- client-area layout of the main window ----
const QRect Player(16, 45, 313, 312), Radio(336, 45, 121, 280), Tv(464, 45, 225, 280), Third(336, 320, 353, 134);
// client draws a well 6 px out from this on every side, x 42 to 327 and y 394 to 439. That stays
// clear of Player, which ends at y 357, and of Third, which starts at x 336.
const QRect Strip(48, 400, 273, 33);
// A tab image is therefore 28 rows high. Over Player, whose top is 45, it starts at y 21 and its
// last four rows cover the card's first four.
constexpr int TabHeight = 24, TabUnder = 4; // tabs sit on the cards and reach under their round corners
constexpr int HaloWidth = 6;

// A new QImage holds uninitialised pixels, so the fill is needed: most drawings leave corners or
// whole areas untouched, and those must stay clear.
QImage canvas(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Hints belong to one painter, so each function that draws curves or text calls this for its own.
void begin(QPainter &p) { p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform); }

// The families asked for must be installed where this runs, since Qt puts another font in place of
// a missing one without an error. Pixel sizes keep the text independent of the screen's DPI.
QFont font(const char *family, int px, bool bold) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(px);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QPainterPath roundedTop(const QRectF &r, qreal radius) {
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    // Angles are in degrees, counter-clockwise from three o'clock. This arc starts at 180, the
    // point where the line before it ended, and turns 90 clockwise to the top edge. The bottom
    // corners stay square.
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

// The gradient is fixed in the painter's coordinates, so r must be the place where the shape is
// drawn, not just its size. Outside r the end colours continue.
QLinearGradient vertical(const QRectF &r, QColor top, QColor bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// A soft shadow under a rounded card, built from widening translucent rings.
void shadow(QPainter &p, const QRectF &card, qreal radius) {
    p.save();
    p.setPen(Qt::NoPen);
    // The shapes are filled and overlap, so their alphas add up: about 3.5 % at the rim, where
    // only d = 7 paints, and about 22 % where all seven do. The shift of 2 makes the shadow reach
    // 5 px above the card and 9 px below it.
    for (int d = 7; d >= 1; --d) {
        p.setBrush(QColor(20, 30, 45, 9));
        p.drawRoundedRect(card.adjusted(-d, -d + 2, d, d + 2), radius + d, radius + d);
    }
    p.restore();
}

// ---- window frame ----

QImage frame() {
    // Nine-sliced over the window: 12 px corners, a 34 px caption bar.
    QImage img = canvas(48, 64);
    QPainter p(&img);
    begin(p);
    // A 1 px pen is centred on its path. The half-pixel inset puts the outline on whole pixels; on
    // whole coordinates it would blur over two.
    const QRectF outer(0.5, 0.5, 47, 63);
    QPainterPath shape;
    shape.addRoundedRect(outer, 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(Body);
    p.drawPath(shape);
    p.save();
    // Without the clip the caption's square fill would paint into the rounded corners.
    p.setClipPath(shape);
    p.fillRect(QRectF(0, 0, 48, 33), vertical(QRectF(0, 0, 48, 33), CaptionTop, CaptionBottom));
    p.fillRect(QRectF(0, 33, 48, 1), Accent);                   // accent under the caption bar
    p.fillRect(QRectF(7, 1, 34, 1), QColor(0x5a, 0x66, 0x7d)); // light edge along the top
    p.restore();
    // The outline comes after restore because the clip would cut off its outer half, and last so
    // that the caption does not cover it.
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    // A dark line round the client area: x 5 and 42, y 58 meet the client's edges.
    p.setRenderHint(QPainter::Antialiasing, false);
    // With x 5 and 42 taken by the line, five columns of frame are left on each side, and five
    // rows below y 58.
    p.fillRect(5, 34, 1, 25, BodyInner);
    p.fillRect(42, 34, 1, 25, BodyInner);
    p.fillRect(5, 58, 38, 1, BodyInner);
    return img;
}

QImage closeBox(QColor back, QColor cross) {
    QImage img = canvas(28, 20);
    QPainter p(&img);
    begin(p);
    // A back with alpha 0 leaves only the cross on a clear image, as close.png needs.
    if (back.alpha()) {
        p.setPen(Qt::NoPen);
        p.setBrush(vertical(QRectF(0, 0, 28, 20), back.lighter(112), back));
        p.drawRoundedRect(QRectF(0.5, 0.5, 27, 19), 4, 4);
    }
    p.setPen(QPen(cross, 1.7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 6), QPointF(18, 14));
    p.drawLine(QPointF(18, 6), QPointF(10, 14));
    return img;
}

// ---- panels ----

void drawPanel(QPainter &p, const QRectF &r) {
    p.setPen(QPen(PanelLine, 1));
    // The gradient is stretched over r, so the 24 px panel and the much taller third card both run
    // through the full range of colours.
    p.setBrush(vertical(r, PanelTop, PanelBottom));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

QImage panel() {
    QImage img = canvas(24, 24);
    QPainter p(&img);
    begin(p);
    drawPanel(p, QRectF(0, 0, 24, 24));
    return img;
}

void drawHeader(QPainter &p, const QRectF &r, const QString &text, bool on, qreal radius) {
    const QPainterPath path = roundedTop(r, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? vertical(r, AccentLight, AccentDeep) : vertical(r, TabTop, TabBottom));
    p.drawPath(path);
    p.save();
    // The highlight row is a plain rectangle; the clip shortens it where the corners curve away.
    p.setClipPath(path);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), on ? QColor(0xa8, 0xf4, 0xec) : QColor(0x5c, 0x67, 0x7c));
    p.restore();
    p.setFont(font("Noto Sans Arabic", 13, true));
    // Centred in the part above the card only. With the full 28 rows the title would sit too low,
    // by half of TabUnder and more.
    const QRectF textRect(r.left(), r.top(), r.width(), TabHeight - 1);
    p.setPen(on ? QColor(0x06, 0x3b, 0x37, 150) : QColor(0, 0, 0, 110));
    // The dark copy goes first and one row lower, so that the title drawn next lies on top of it.
    p.drawText(textRect.translated(0, 1), Qt::AlignCenter, text);
    p.setPen(on ? QColor(Qt::white) : QColor(0xdc, 0xe3, 0xeb));
    p.drawText(textRect, Qt::AlignCenter, text);
}

// The width must be that of the card: client paints the unlit tab at the same size, and the lit
// image has to cover it exactly.
QImage tab(int width, const QString &text, bool on) {
    QImage img = canvas(width, TabHeight + TabUnder);
    QPainter p(&img);
    begin(p);
    drawHeader(p, QRectF(0, 0, width, TabHeight + TabUnder), text, on, 6);
    return img;
}

const QString RadioTitle = QStringLiteral(u"رادیو");
const QString TvTitle = QStringLiteral(u"تلویزیون");
const QString PlayerTitle = QStringLiteral(u"پخش زنده");
const QString ThirdTitle = QStringLiteral(u"حرم‌های مطهر");

QImage thirdFrame() {
    // DFrame: a card of its own with its title in a band above its buttons.
    QImage img = canvas(Third.width(), Third.height());
    QPainter p(&img);
    begin(p);
    drawPanel(p, QRectF(0, 0, Third.width(), Third.height()));
    const QRectF band(0, 0, Third.width(), 20);
    // Radius 4 matches the corners of drawPanel, so the band covers the card's top without
    // sticking out.
    const QPainterPath path = roundedTop(band, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(band, TabTop, TabBottom));
    p.drawPath(path);
    p.setFont(font("Noto Sans Arabic", 12, true));
    p.setPen(QColor(0xdc, 0xe3, 0xeb));
    p.drawText(band.adjusted(0, -1, 0, -1), Qt::AlignCenter, ThirdTitle);
    return img;
}

// The glow round a group's card: nine-sliced, clear inside the card.
QImage halo() {
    QImage img = canvas(40, 40);
    QPainter p(&img);
    begin(p);
    p.setBrush(Qt::NoBrush);
    const QRectF card(HaloWidth, HaloWidth, 40 - 2 * HaloWidth, 40 - 2 * HaloWidth);
    for (int d = HaloWidth; d >= 1; --d) {
        // k runs from 1/6 at the outermost ring to 1 beside the card, and is squared for a soft
        // fade: alpha is about 0.015 at d = 6, 0.24 at d = 3 and 0.55 at d = 1.
        const qreal k = 1.0 - (d - 1) / qreal(HaloWidth);
        QColor c = Accent;
        c.setAlphaF(0.55 * k * k);
        p.setPen(QPen(c, 1));
        // Each ring fills one pixel outside the card. For d = 1 the left side is centred on x 5.5
        // and covers column 5, while the card starts at 6.
        p.drawRoundedRect(card.adjusted(-d + 0.5, -d + 0.5, d - 0.5, d - 0.5), 4 + d, 4 + d);
    }
    return img;
}

// ---- buttons ----

QImage button(QColor top, QColor bottom, QColor line, QColor shine) {
    QImage img = canvas(24, 25);
    QPainter p(&img);
    begin(p);
    const QRectF r(0.5, 0.5, 23, 24);
    p.setPen(QPen(line, 1));
    p.setBrush(vertical(r, top, bottom));
    p.drawRoundedRect(r, 4, 4);
    if (shine.alpha()) {
        p.setPen(QPen(shine, 1));
        // At y 1.5 the line fills row 1, just inside the border; x 4 to 20 keeps it off the
        // rounded corners.
        p.drawLine(QPointF(4, 1.5), QPointF(20, 1.5));
    }
    return img;
}

QImage marker() {
    // A lit bar in the 16 px left of a station's label.
    QImage img = canvas(8, 15);
    QPainter p(&img);
    begin(p);
    p.setPen(Qt::NoPen);
    QColor glow = Accent;
    glow.setAlpha(70);
    p.setBrush(glow);
    p.drawRoundedRect(QRectF(0.5, 0, 7, 15), 3.5, 3.5);
    p.setBrush(vertical(QRectF(2, 1, 4, 13), AccentLight, Accent));
    p.drawRoundedRect(QRectF(2, 1.5, 4, 12), 2, 2);
    return img;
}

QImage underline() {
    QImage img = canvas(16, 2);
    QPainter p(&img);
    p.fillRect(0, 0, 16, 2, Accent);
    // Overwrites the upper of the two rows, so the order of the fills matters.
    p.fillRect(0, 0, 16, 1, AccentLight);
    return img;
}

// ---- the main window's client area ----

QImage client() {
    QImage img = canvas(704, 511);
    QPainter p(&img);
    begin(p);
    p.fillRect(img.rect(), vertical(img.rect(), QColor(0xf0, 0xf3, 0xf7), QColor(0xdc, 0xe1, 0xe8)));
    QRadialGradient light(QPointF(180, 0), 520);
    light.setColorAt(0, QColor(255, 255, 255, 150));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), light);

    const auto card = [&](const QRect &r, bool withTab) {
        // Only the shadow is painted here, no panel. With a tab it starts 24 px higher, so that
        // card and tab cast one shadow.
        shadow(p, QRectF(r).adjusted(0, withTab ? -TabHeight : 0, 0, 0), 5);
    };
    card(Player, true);
    // Radio and Tv reach down to y 325 but Third starts at 320. Taking off 5 ends their shadows at
    // Third's top edge.
    card(Radio.adjusted(0, 0, 0, -5), true);
    card(Tv.adjusted(0, 0, 0, -5), true);
    card(Third, false);
    const auto tabAt = [&](const QRect &r, const QString &text) {
        p.drawImage(r.left(), r.top() - TabHeight, tab(r.width(), text, false));
    };
    // The tabs follow the shadows, which are filled and would otherwise tint them.
    tabAt(Player, PlayerTitle);
    tabAt(Radio, RadioTitle);
    tabAt(Tv, TvTitle);

    // The well the title strip sits in: the strip's own grey before any title.
    const QRectF well = QRectF(Strip).adjusted(-6, -6, 6, 6);
    p.setPen(QPen(QColor(0xb5, 0xbc, 0xc6), 1));
    p.setBrush(QColor(0xe4, 0xe8, 0xee));
    p.drawRoundedRect(well.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.setPen(QPen(QColor(0x7c, 0x83, 0x8d), 1));
    p.setBrush(StripGrey);
    // The border runs half a pixel outside Strip, so all 273 by 33 pixels of the strip itself keep
    // the plain grey.
    p.drawRect(QRectF(Strip).adjusted(-0.5, -0.5, 0.5, 0.5));

    // The name, quietly, in the free corner below the third group.
    p.setFont(font("Noto Sans", 20, true));
    const QRectF mark(336, 466, 353, 30);
    p.setPen(QColor(0xa5, 0xae, 0xba));
    p.drawText(mark, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Tolmek"));
    const qreal w = p.fontMetrics().horizontalAdvance(QStringLiteral("Tolmek"));
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    // The word is right-aligned, so its measured width gives its left end. The dot's centre is 9
    // px left of that and its radius 4, which leaves a gap of 5.
    p.drawEllipse(QPointF(mark.right() - w - 9, mark.center().y() + 1), 4, 4);
    return img;
}

// ---- the About window ----

void emblem(QPainter &p, QPointF c, qreal r) {
    p.save();
    p.setPen(Qt::NoPen);
    QRadialGradient g(c, r * 1.8);
    g.setColorAt(0, QColor(0x2b, 0xc9, 0xbc, 90));
    g.setColorAt(1, QColor(0x2b, 0xc9, 0xbc, 0));
    p.setBrush(g);
    p.drawEllipse(c, r * 1.8, r * 1.8);
    p.setBrush(vertical(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), AccentLight, AccentDeep));
    p.drawEllipse(c, r, r);
    // A play mark, and the waves of a broadcast on both sides.
    QPainterPath play;
    // The triangle runs from -0.30 r to 0.46 r, further to the right, because its mass lies near
    // the flat left side; this keeps its centroid close to c.
    play.moveTo(c.x() - r * 0.30, c.y() - r * 0.42);
    play.lineTo(c.x() + r * 0.46, c.y());
    play.lineTo(c.x() - r * 0.30, c.y() + r * 0.42);
    play.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(play);
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 2; ++i) {
        QColor wave = Accent;
        wave.setAlphaF(0.75 / i);
        p.setPen(QPen(wave, 2.2, Qt::SolidLine, Qt::RoundCap));
        const qreal rr = r + 9 * i;
        const QRectF arc(c.x() - rr, c.y() - rr, 2 * rr, 2 * rr);
        // drawArc counts in sixteenths of a degree: this arc spans -40 to 40 degrees on the right,
        // the next 140 to 220 on the left. For r = 26 the radii are 35 and 44.
        p.drawArc(arc, -40 * 16, 80 * 16);
        p.drawArc(arc, 140 * 16, 80 * 16);
    }
    p.restore();
}

QImage about() {
    QImage img = canvas(424, 269);
    QPainter p(&img);
    begin(p);
    QLinearGradient back(QPointF(0, 0), QPointF(424, 269));
    back.setColorAt(0, QColor(0x2c, 0x34, 0x43));
    back.setColorAt(1, QColor(0x17, 0x1b, 0x22));
    p.fillRect(img.rect(), back);
    QRadialGradient light(QPointF(212, 40), 260);
    light.setColorAt(0, QColor(0x2b, 0xc9, 0xbc, 40));
    light.setColorAt(1, QColor(0x2b, 0xc9, 0xbc, 0));
    p.fillRect(img.rect(), light);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Ink);
    p.setBrush(Qt::NoBrush);
    // Without antialiasing a 1 px pen covers one pixel more than the given width and height, so
    // 423 by 268 reaches the last column and row of the 424 by 269 image.
    p.drawRect(0, 0, 423, 268);
    p.setPen(QColor(0x44, 0x4e, 0x60));
    p.drawLine(1, 1, 422, 1);
    p.fillRect(1, 265, 422, 3, Accent);
    p.setRenderHint(QPainter::Antialiasing, true);

    emblem(p, QPointF(212, 70), 26);

    p.setPen(Qt::white);
    p.setFont(font("Noto Sans", 19, true));
    p.drawText(QRectF(0, 116, 424, 28), Qt::AlignCenter, QStringLiteral("Tolmek Persian Radio & Television"));
    p.setPen(QColor(0xd6, 0xf7, 0xf3));
    p.setFont(font("Noto Naskh Arabic", 21, false));
    p.drawText(QRectF(0, 148, 424, 40), Qt::AlignCenter, QStringLiteral(u"پخش زنده رادیو و تلویزیون فارسی"));
    p.fillRect(QRectF(172, 198, 80, 1), QColor(0x2b, 0xc9, 0xbc, 140));
    p.setPen(QColor(0x9a, 0xa6, 0xb6));
    p.setFont(font("Noto Sans", 12, false));
    // The version is part of the picture, so a new number needs this text changed and the image
    // drawn again.
    p.drawText(QRectF(0, 208, 424, 20), Qt::AlignCenter, QStringLiteral("Version 1.0.0"));
    return img;
}

} // namespace

int main(int argc, char **argv) {
    // Qt picks its platform when the application object is built, so this must come first. A value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object exists, because Qt takes its own options out of argc
    // and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-DIR\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const struct {
        const char *name;
        QImage image;
    } images[] = {
        {"frame.png", frame()},
        {"close.png", closeBox(Qt::transparent, QColor(0xc9, 0xd1, 0xdc))},
        {"close-hover.png", closeBox(QColor(0xe0, 0x48, 0x3e), Qt::white)},
        {"close-pressed.png", closeBox(QColor(0xa8, 0x33, 0x2b), QColor(0xf2, 0xd4, 0xd1))},
        {"client.png", client()},
        {"panel.png", panel()},
        {"dframe.png", thirdFrame()},
        {"halo.png", halo()},
        {"tab-radio-on.png", tab(Radio.width(), RadioTitle, true)},
        {"tab-tv-on.png", tab(Tv.width(), TvTitle, true)},
        {"button.png", button(QColor(0x4f, 0x56, 0x63), QColor(0x35, 0x3a, 0x44), QColor(0x1e, 0x22, 0x29), QColor(0x68, 0x71, 0x80))},
        {"button-hover.png", button(QColor(0x5c, 0x65, 0x75), QColor(0x3e, 0x44, 0x50), QColor(0x22, 0x26, 0x2d), QColor(0x7a, 0x84, 0x95))},
        {"button-pressed.png", button(QColor(0x2c, 0x30, 0x38), QColor(0x3a, 0x3f, 0x49), QColor(0x17, 0x1a, 0x1f), Qt::transparent)},
        {"button-disabled.png", button(QColor(0x9a, 0xa0, 0xa9), QColor(0x88, 0x8e, 0x97), QColor(0x76, 0x7c, 0x85), Qt::transparent)},
        {"marker.png", marker()},
        {"underline.png", underline()},
        {"about.png", about()},
    };
    // All images are already drawn in memory here. The directory must exist, as save does not
    // create it; the first failure ends the run and leaves the files written before it.
    for (const auto &i : images) {
        const QString path = out.filePath(QString::fromLatin1(i.name));
        // For PNG the quality number sets only the compression, and a low one such as 9 means a
        // smaller file, not a poorer picture.
        if (!i.image.save(path, "png", 9)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(path));
            return 1;
        }
    }
    return 0;
}
