/*
 * Paints a control bar symbol from one vector drawing, which symbolIcon scales onto a 16 and a 32
 * pixel transparent pixmap and collects in a QIcon.
 */
#include "icons.h"
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace media {

namespace {

// Drawn on a 16-unit square.
void draw(QPainter &p, Symbol symbol, const QColor &colour) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    switch (symbol) {
    case Symbol::Play: {
        const QPointF tri[] = {{4.5, 3}, {13, 8}, {4.5, 13}};
        p.drawPolygon(tri, 3);
        break;
    }
    case Symbol::Pause:
        p.drawRect(QRectF(4, 3, 3, 10));
        p.drawRect(QRectF(9, 3, 3, 10));
        break;
    case Symbol::Stop:
        p.drawRect(QRectF(4, 4, 8, 8));
        break;
    case Symbol::Volume:
    case Symbol::Muted: {
        QPainterPath speaker;
        speaker.moveTo(2, 6);
        speaker.lineTo(5, 6);
        speaker.lineTo(9, 2.5);
        speaker.lineTo(9, 13.5);
        speaker.lineTo(5, 10);
        speaker.lineTo(2, 10);
        speaker.closeSubpath();
        p.drawPath(speaker);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap));
        if (symbol == Symbol::Volume) {
            // Angles count in sixteenths of a degree from three o'clock, so each arc runs from -60
            // to +60 degrees and bulges to the right, away from the speaker; the outer one reaches
            // x = 15.
            p.drawArc(QRectF(7, 5, 5, 6), -60 * 16, 120 * 16);
            p.drawArc(QRectF(7, 2.5, 8, 11), -60 * 16, 120 * 16);
        } else {
            p.drawLine(QPointF(11, 6), QPointF(15, 10));
            p.drawLine(QPointF(15, 6), QPointF(11, 10));
        }
        break;
    }
    }
}

} // namespace

QIcon symbolIcon(Symbol symbol, const QColor &colour) {
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        // At 32 pixels the factor is 2, so the point (13, 8) lands on (26, 16).
        p.scale(size / 16.0, size / 16.0);
        draw(p, symbol, colour);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace media
