/*
 * Turns a skin's rectangles, fonts and fills into painter calls. drawLayers walks an object's
 * layers, gets each one's rectangle from layerRect, which resolves its Place and adds the animated
 * offset, and hands a single frame of the image strip to drawPaint. Values run parallel to layers
 * by index, so both lists must belong to the same object.
 */
#include "paint.h"
#include <cmath>

namespace skin {

QRect Place::resolve(QSize surface, QSize natural) const {
    // Works out one axis alone. On 200 pixels, near 10 and far 20 give start 10 and size 170; far
    // 20 with size 50 gives start 130.
    const auto axis = [](std::optional<int> near, std::optional<int> far, std::optional<int> size, int total,
                         int own) -> std::pair<int, int> {
        if (near && far)
            return {*near, total - *near - *far};
        const int s = size.value_or(own);
        if (far)
            return {total - *far - s, s};
        return {near.value_or(0), s};
    };
    const auto [x, w] = axis(left, right, width, surface.width(), natural.width());
    const auto [y, h] = axis(top, bottom, height, surface.height(), natural.height());
    // Edges that add up to more than the surface give a negative size, which becomes an empty
    // rectangle here.
    return QRect(x, y, std::max(w, 0), std::max(h, 0));
}

QFont Font::resolve(const QFont &base) const {
    QFont f = base;
    if (!family.isEmpty())
        f.setFamily(family);
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    // Set even when false, so a bold base font becomes regular.
    f.setBold(bold);
    return f;
}

void drawPaint(QPainter &p, const Paint &paint, const QRect &target, const QRect &sourceIn) {
    if (target.isEmpty())
        return;
    if (paint.color)
        p.fillRect(target, *paint.color);
    if (paint.image.isNull())
        return;
    const QRect source = sourceIn.isNull() ? paint.image.rect() : sourceIn;
    if (!paint.slices) {
        const bool scaled = target.size() != source.size();
        if (scaled) {
            p.save();
            p.setRenderHint(QPainter::SmoothPixmapTransform);
        }
        p.drawImage(target, paint.image, source);
        if (scaled)
            p.restore();
        return;
    }
    // Nine slices: corners as they are, edges stretched along, centre both ways.
    // Where the target is smaller than the corners, they shrink evenly.
    const QMargins s = *paint.slices;
    // Corners of 30 and 10 on a target of 20 become 15 and 5; the second takes the remainder, so
    // the two fill the target exactly.
    const auto cut = [](int a, int b, int total) -> std::pair<int, int> {
        if (a + b <= total)
            return {a, b};
        const int na = a + b ? total * a / (a + b) : 0;
        return {na, total - na};
    };
    const auto [tl, tr] = cut(s.left(), s.right(), target.width());
    const auto [tt, tb] = cut(s.top(), s.bottom(), target.height());
    // QRect::right() is the last pixel inside, so the + 1 turns it into a cut position.
    const int sx[4] = {source.left(), source.left() + s.left(), source.right() + 1 - s.right(), source.right() + 1};
    const int sy[4] = {source.top(), source.top() + s.top(), source.bottom() + 1 - s.bottom(), source.bottom() + 1};
    const int tx[4] = {target.left(), target.left() + tl, target.right() + 1 - tr, target.right() + 1};
    const int ty[4] = {target.top(), target.top() + tt, target.bottom() + 1 - tb, target.bottom() + 1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const QRect t(QPoint(tx[col], ty[row]), QPoint(tx[col + 1] - 1, ty[row + 1] - 1));
            const QRect src(QPoint(sx[col], sy[row]), QPoint(sx[col + 1] - 1, sy[row + 1] - 1));
            if (!t.isEmpty() && !src.isEmpty())
                p.drawImage(t, paint.image, src);
        }
}

QRect layerRect(const Layer &layer, const Values &v, QSize surface) {
    return layer.place.resolve(surface, layer.frameSize())
        .translated(int(std::lround(v[Dx])), int(std::lround(v[Dy])));
}

void drawLayers(QPainter &p, const Object &object, const std::vector<Values> &values, bool onClient,
                QSize surface) {
    for (size_t i = 0; i < object.layers.size(); ++i) {
        const Layer &layer = object.layers[i];
        const Values &v = values[i];
        if (layer.onClient != onClient || v[Opacity] <= 0.f || v[Reveal] <= 0.f)
            continue;
        const QRect r = layerRect(layer, v, surface);
        const QSize fs = layer.frameSize();
        // An animated frame number has fractions: 2.9 shows frame 2. The clamp keeps the source
        // inside the strip.
        const int frame = std::clamp(int(v[FrameNo]), 0, layer.frames - 1);
        p.save();
        p.setOpacity(std::min(v[Opacity], 1.f));
        // The layer is drawn at full size and clipped, so it is uncovered from the left, not
        // squeezed: 0.25 of 80 pixels shows 20.
        if (v[Reveal] < 1.f)
            p.setClipRect(QRect(r.topLeft(), QSize(int(std::lround(r.width() * v[Reveal])), r.height())));
        drawPaint(p, layer.paint, r, QRect(QPoint(frame * fs.width(), 0), fs));
        p.restore();
    }
}

} // namespace skin
