#include "draw.h"
#include "ink.h"
#include "lettering.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace draw {

namespace {

const char *const family = "Noto Naskh Arabic";
constexpr bool bold = true;
constexpr int outlineGrey = 236;   // the light outline
constexpr int letterTopGrey = 84;  // letters run from this dark grey at the top ...
constexpr int letterBottomGrey = 0; // ... to black at the bottom
constexpr int tileTextLeftmost = 6; // no title line starts further left than this

// A line of embossed lettering: the dark letters and the light outline around them.
struct Line {
    Ink letters;
    Ink outline;
};

Line makeLine(const char *text, int pixelSize)
{
    Line line;
    line.letters = renderInk(QString::fromUtf8(text), loadFont(family, pixelSize, bold));
    line.outline = dilated(line.letters);
    return line;
}

// Rows above and below the baseline that every one of the lines needs.
struct Extent {
    int ascent = 0;
    int descent = 0;
    int height() const { return ascent + descent + 1; }
};

Extent extentOf(const std::vector<Line> &lines)
{
    Extent extent;
    for (const Line &line : lines) {
        extent.ascent = std::max(extent.ascent, line.outline.ascent());
        extent.descent = std::max(extent.descent, line.outline.descent());
    }
    return extent;
}

// The lines of the given texts at the largest size at which every line is at
// most maxWidth wide and all of them fit maxHeight rows on one baseline.
std::vector<Line> fittedLines(const char *what, const std::vector<const char *> &texts, int maxWidth, int maxHeight)
{
    for (int pixelSize = 40; pixelSize >= 8; --pixelSize) {
        std::vector<Line> lines;
        bool fits = true;
        for (const char *text : texts) {
            lines.push_back(makeLine(text, pixelSize));
            fits = fits && lines.back().outline.bounds.width() <= maxWidth;
        }
        if (fits && extentOf(lines).height() <= maxHeight) {
            std::printf("%s: %s %d px, %d rows\n", what, family, pixelSize, extentOf(lines).height());
            return lines;
        }
    }
    std::fprintf(stderr, "%s does not fit %d by %d\n", what, maxWidth, maxHeight);
    std::exit(1);
}

// Blends the line into the sheet so that its outline ends at column right and
// its baseline lies on row baseline.
void stamp(QImage &sheet, const Line &line, const Extent &extent, int right, int baseline)
{
    const int dx = right - line.outline.bounds.right();
    const int dy = baseline - line.letters.baseline;
    const QRect area = line.outline.bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        uchar *row = sheet.scanLine(y + dy);
        // Letters darken from top to bottom, the same on every line.
        const int fromTop = y - line.letters.baseline + extent.ascent;
        const int dark = letterTopGrey + (letterBottomGrey - letterTopGrey) * fromTop / (extent.height() - 1);
        for (int x = area.left(); x <= area.right(); ++x) {
            int grey = row[x + dx];
            grey += ((outlineGrey - grey) * line.outline.coverageAt(x, y) + 127) / 255;
            grey += ((dark - grey) * line.letters.coverageAt(x, y) + 127) / 255;
            row[x + dx] = uchar(std::clamp(grey, 0, 255));
        }
    }
}

void fill(QImage &sheet, int x, int y, int width, int height, int grey)
{
    for (int row = y; row < y + height; ++row)
        std::fill_n(sheet.scanLine(row) + x, width, uchar(grey));
}

} // namespace

QImage drawSheet()
{
    QImage sheet(sheetWidth, sheetHeight, QImage::Format_Grayscale8);
    sheet.fill(0);
    fill(sheet, 0, 0, sheetWidth, sheetHeight, ground);

    // Separators: between the columns over the full height, below each row of
    // columns 1 and 2 but the last, and below the first seven rows of column 3.
    fill(sheet, columnPitch - 1, 0, 1, sheetHeight, 0);
    fill(sheet, 2 * columnPitch - 1, 0, 1, sheetHeight, 0);
    for (int r = 0; r <= 10; ++r)
        fill(sheet, 0, rowPitch * r + tileHeight, 2 * columnPitch - 1, 1, 0);
    for (int r = 0; r <= 6; ++r)
        fill(sheet, 2 * columnPitch, rowPitch * r + tileHeight, tileWidth, 1, 0);
    // Below the notice tile, plain black to the bottom.
    fill(sheet, 2 * columnPitch, noticeTop + noticeHeight, tileWidth, sheetHeight - noticeTop - noticeHeight, 0);

    std::vector<const char *> texts;
    for (const TileText &tile : tileTexts)
        texts.push_back(tile.text);
    const int rows = tileTextBottom - tileTextTop + 1;
    const std::vector<Line> lines = fittedLines("title tiles", texts, tileTextRight - tileTextLeftmost + 1, rows);
    const Extent extent = extentOf(lines);
    const int baseline = tileTextTop + (rows - extent.height()) / 2 + extent.ascent;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TileText &tile = tileTexts[i];
        stamp(sheet, lines[i], extent, columnPitch * tile.column + tileTextRight,
              rowPitch * tile.row + baseline);
    }

    const int noticeRows = noticeTextBottom - noticeTextTop + 1;
    const std::vector<Line> notice = fittedLines("notice tile", {noticeText}, tileTextRight - noticeTextLeft + 1, noticeRows);
    const Extent noticeExtent = extentOf(notice);
    stamp(sheet, notice[0], noticeExtent, 2 * columnPitch + tileTextRight,
          noticeTop + noticeTextTop + (noticeRows - noticeExtent.height()) / 2 + noticeExtent.ascent);
    return sheet;
}

} // namespace draw
