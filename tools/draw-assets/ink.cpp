/*
 * Renders right-to-left text into an 8-bit coverage mask and measures where its ink lies. A font
 * from loadFont goes to renderInk, whose result dilated can thicken by one pixel on the same
 * canvas. A missing font or text without ink ends the program with exit code 1.
 */
#include "ink.h"

#include <QFontInfo>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace draw {

int Ink::coverageAt(int x, int y) const
{
    // Reading zero outside the mask lets dilated ask for neighbours beyond the edges.
    if (x < 0 || y < 0 || x >= coverage.width() || y >= coverage.height())
        return 0;
    return coverage.constScanLine(y)[x];
}

static QRect inkedBounds(const QImage &coverage)
{
    QRect bounds;
    for (int y = 0; y < coverage.height(); ++y) {
        const uchar *line = coverage.constScanLine(y);
        for (int x = 0; x < coverage.width(); ++x) {
            if (line[x] != 0)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

Ink renderInk(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    // Without AlignAbsolute, right-to-left text would mirror AlignLeft and land at the far end of
    // the 4096-wide line, off the canvas.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(4096);
    layout.endLayout();

    const int margin = 8;
    Ink ink;
    ink.baseline = margin + int(std::ceil(line.ascent()));
    QImage canvas(int(std::ceil(line.naturalTextWidth())) + 2 * margin,
                  int(std::ceil(line.ascent() + line.descent())) + 2 * margin,
                  QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setPen(Qt::white);
        // The position is the line's top. With an ascent of 12.3 the baseline is 8 + 13 = 21 and
        // the top 8.7, so the baseline falls on a whole pixel.
        layout.draw(&painter, QPointF(margin, ink.baseline - line.ascent()));
    }
    // The text is drawn on transparency, so alpha alone is the coverage.
    ink.coverage = canvas.convertToFormat(QImage::Format_Alpha8);
    ink.bounds = inkedBounds(ink.coverage);
    if (ink.bounds.isEmpty()) {
        std::fprintf(stderr, "no ink for \"%s\"\n", qPrintable(text));
        std::exit(1);
    }
    return ink;
}

QFont loadFont(const QString &family, int pixelSize, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    // Qt silently substitutes another family for a missing one, so the resolved name is compared.
    if (QFontInfo(font).family() != family) {
        std::fprintf(stderr, "font \"%s\" is not installed (got \"%s\")\n", qPrintable(family),
                     qPrintable(QFontInfo(font).family()));
        std::exit(1);
    }
    return font;
}

Ink dilated(const Ink &ink)
{
    Ink out = ink;
    QImage &grown = out.coverage;
    for (int y = 0; y < grown.height(); ++y) {
        uchar *line = grown.scanLine(y);
        for (int x = 0; x < grown.width(); ++x) {
            int most = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx)
                    most = std::max(most, ink.coverageAt(x + dx, y + dy));
            }
            line[x] = uchar(most);
        }
    }
    out.bounds = inkedBounds(grown);
    return out;
}

} // namespace draw
