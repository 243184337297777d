#include "draw.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace draw {

namespace {

const QRgb flatColours[] = {qRgb(0, 0, 0), qRgb(0, 0, 128), qRgb(255, 255, 255)};

// Turns each blended edge pixel into the nearest of the flat colours (or into
// transparent), so that edges stay sharp in 16 colours.
void snapToFlatColours(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) < 128) {
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
                continue;
            }
            QRgb nearest = flatColours[0];
            int best = 1 << 30;
            for (QRgb c : flatColours) {
                const int dr = qRed(c) - qRed(pixel), dg = qGreen(c) - qGreen(pixel), db = qBlue(c) - qBlue(pixel);
                if (dr * dr + dg * dg + db * db < best) {
                    best = dr * dr + dg * dg + db * db;
                    nearest = c;
                }
            }
            image.setPixel(x, y, nearest);
        }
    }
}

// The emblem: a rounded blue screen with a white broadcast sign, a dot and
// waves going out to both sides. For 16 colours it is drawn in flat colours
// of the standard palette so that nothing is lost in the reduction.
QImage drawEmblem(int size, bool flat)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    const QRectF screen(0.5, 0.5, s - 1, s - 1);
    const qreal corner = s * 0.22;
    if (flat) {
        p.setPen(QPen(QColor(flatColours[0]), 1));
        p.setBrush(QColor(flatColours[1]));
    } else {
        QLinearGradient fillGradient(0, 0, 0, s);
        fillGradient.setColorAt(0, QColor(64, 150, 240));
        fillGradient.setColorAt(1, QColor(18, 58, 150));
        p.setPen(QPen(QColor(10, 34, 92), 1));
        p.setBrush(fillGradient);
    }
    p.drawRoundedRect(screen, corner, corner);

    if (!flat && size >= 32) {
        // A soft sheen over the upper half.
        QPainterPath sheen;
        sheen.addRoundedRect(screen.adjusted(1, 1, -1, -s * 0.5), corner - 1, corner - 1);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawPath(sheen);
    }

    const QPointF centre(s / 2, s / 2);
    const int waves = size >= 32 ? 2 : 1;
    // Sizes chosen so that the upright middle of each wave covers whole pixels.
    const qreal pen = size >= 48 ? 3.0 : 2.0;
    const qreal dot = size >= 48 ? 4.0 : size >= 32 ? 3.0 : 2.0;
    const qreal firstRadius = size >= 48 ? 10.5 : size >= 32 ? 7.0 : 5.0;
    const qreal step = size >= 48 ? 8.0 : 5.0;
    const int span = size >= 32 ? 90 : 110; // degrees of each wave
    const QColor white(255, 255, 255);

    p.setPen(Qt::NoPen);
    p.setBrush(white);
    p.drawEllipse(centre, dot, dot);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(white, pen, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < waves; ++k) {
        const qreal r = firstRadius + k * step;
        const QRectF circle(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        p.drawArc(circle, -span * 8, span * 16);         // right
        p.drawArc(circle, (180 - span / 2) * 16, span * 16); // left
    }
    p.end();
    if (flat)
        snapToFlatColours(image);
    return image;
}

// The standard 16 colours; entry 0 is black, which transparent pixels use.
const QList<QRgb> sixteenColours = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

bool opaque(QRgb pixel) { return qAlpha(pixel) >= 128; }

// Up to 256 colours for image: black first, then the most frequent colours
// (taken five bits a channel, as the average of what falls together).
QList<QRgb> paletteOf(const QImage &image)
{
    struct Bucket { long r = 0, g = 0, b = 0, count = 0; };
    QHash<int, Bucket> buckets;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (!opaque(pixel))
                continue;
            const int key = (qRed(pixel) >> 3) << 10 | (qGreen(pixel) >> 3) << 5 | (qBlue(pixel) >> 3);
            Bucket &bucket = buckets[key];
            bucket.r += qRed(pixel);
            bucket.g += qGreen(pixel);
            bucket.b += qBlue(pixel);
            ++bucket.count;
        }
    }
    std::vector<std::pair<int, Bucket>> sorted(buckets.keyValueBegin(), buckets.keyValueEnd());
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        return a.second.count != b.second.count ? a.second.count > b.second.count : a.first < b.first;
    });
    QList<QRgb> palette = {qRgb(0, 0, 0)};
    for (const auto &[key, bucket] : sorted) {
        if (palette.size() == 256)
            break;
        const long n = bucket.count;
        palette.append(qRgb(int((bucket.r + n / 2) / n), int((bucket.g + n / 2) / n), int((bucket.b + n / 2) / n)));
    }
    return palette;
}

// One image of the icon file: the picture and the bits per pixel to store it in.
struct IconImage {
    QImage image;  // Format_ARGB32
    int bits;      // 4, 8 or 32
};

void put16(QByteArray &out, int v) { out.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); }
void put32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// The image as a device-independent bitmap the way icon files hold it: the
// header (with twice the height, for the mask), the colour table, the colour
// rows bottom up, then the AND mask (1 where transparent), rows bottom up.
QByteArray dib(const IconImage &icon)
{
    const QImage &image = icon.image;
    const int w = image.width();
    const int h = image.height();
    QImage indexed;
    QList<QRgb> palette;
    if (icon.bits != 32) {
        palette = icon.bits == 4 ? sixteenColours : paletteOf(image);
        QImage solid(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                solid.setPixel(x, y, opaque(image.pixel(x, y)) ? image.pixel(x, y) | 0xff000000 : qRgb(0, 0, 0));
        }
        indexed = solid.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
        palette = indexed.colorTable();
        while (palette.size() < (1 << icon.bits))
            palette.append(qRgb(0, 0, 0));
    }
    const int colourRow = ((w * icon.bits + 31) / 32) * 4;
    const int maskRow = ((w + 31) / 32) * 4;

    QByteArray out;
    put32(out, 40);
    put32(out, quint32(w));
    put32(out, quint32(2 * h));
    put16(out, 1);
    put16(out, icon.bits);
    put32(out, 0);
    put32(out, quint32((colourRow + maskRow) * h));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (QRgb c : palette) {
        out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(0));
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(colourRow, '\0');
        for (int x = 0; x < w; ++x) {
            if (icon.bits == 32) {
                const QRgb c = image.pixel(x, y);
                row[4 * x] = char(qBlue(c));
                row[4 * x + 1] = char(qGreen(c));
                row[4 * x + 2] = char(qRed(c));
                row[4 * x + 3] = char(qAlpha(c));
            } else if (icon.bits == 8) {
                row[x] = char(indexed.pixelIndex(x, y));
            } else {
                row[x / 2] = char(row[x / 2] | indexed.pixelIndex(x, y) << (x % 2 ? 0 : 4));
            }
        }
        out.append(row);
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        for (int x = 0; x < w; ++x) {
            if (!opaque(image.pixel(x, y)))
                row[x / 8] = char(row[x / 8] | 0x80 >> (x % 8));
        }
        out.append(row);
    }
    return out;
}

// An icon file: the directory (reserved, type 1, count), one 16-byte entry
// per image, then the images.
QByteArray iconFile(const std::vector<IconImage> &icons)
{
    std::vector<QByteArray> images;
    for (const IconImage &icon : icons)
        images.push_back(dib(icon));
    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, int(icons.size()));
    quint32 offset = quint32(6 + 16 * icons.size());
    for (size_t i = 0; i < icons.size(); ++i) {
        const int size = icons[i].image.width();
        out.append(char(size)).append(char(size));
        out.append(char(icons[i].bits == 4 ? 16 : 0)).append(char(0));
        put16(out, 1);
        put16(out, icons[i].bits);
        put32(out, quint32(images[i].size()));
        put32(out, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        out.append(image);
    return out;
}

} // namespace

void drawIcon(const QString &assetsDir)
{
    QDir(assetsDir).mkpath("icon");
    std::vector<IconImage> icons;
    for (int size : {16, 32, 48}) {
        const QImage full = drawEmblem(size, false);
        save(full, QString("%1/icon/tolmek-%2.png").arg(assetsDir).arg(size));
        icons.push_back({drawEmblem(size, true), 4});
        icons.push_back({full, 8});
        icons.push_back({full, 32});
    }
    const QString path = assetsDir + "/icon/tolmek.ico";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(iconFile(icons)) < 0 || !file.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

} // namespace draw
