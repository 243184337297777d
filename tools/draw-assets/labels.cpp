#include "draw.h"
#include "ink.h"
#include "lettering.h"

#include <QDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace draw {

namespace {

constexpr int labelHeight = 17;
constexpr int bandGrey[labelHeight] = {80, 76, 74, 73, 69, 61, 41, 41, 41, 41, 41, 41, 41, 43, 44, 45, 49};
constexpr int textLeft = 2;
// The last column the lettering may touch: one clear column before the box's edge.
int lastTextColumn(const LabelText &label) { return label.boxWidth - 2; }

const char *const family = "Noto Naskh Arabic";
constexpr int pixelSize = 12;

// The ink of one label at the common size; where it is too wide for its box,
// the font is narrowed a little until it fits.
Ink fittedInk(const LabelText &label)
{
    const QString text = QString::fromUtf8(label.text);
    for (int stretch = 100; stretch >= 80; stretch -= 2) {
        QFont font = loadFont(family, pixelSize, false);
        font.setStretch(stretch);
        Ink ink = renderInk(text, font);
        if (textLeft + ink.bounds.width() - 1 <= lastTextColumn(label)) {
            if (stretch != 100)
                std::printf("label %s: narrowed to %d %%\n", label.name, stretch);
            return ink;
        }
    }
    std::fprintf(stderr, "label %s does not fit its box of %d pixels\n", label.name, label.boxWidth);
    std::exit(1);
}

QImage drawLabel(const LabelText &label, const Ink &ink, int baseline)
{
    QImage image(label.width, labelHeight, QImage::Format_RGB888);
    const int dx = textLeft - ink.bounds.left();
    const int dy = baseline - ink.baseline;
    for (int y = 0; y < labelHeight; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < label.width; ++x) {
            // White lettering blended over the band: grey stays grey.
            const int band = bandGrey[y];
            const int c = ink.coverageAt(x - dx, y - dy);
            const int grey = band + ((255 - band) * c + 127) / 255;
            line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = uchar(grey);
        }
    }
    return image;
}

} // namespace

void drawLabels(const QString &assetsDir)
{
    std::vector<Ink> inks;
    int ascent = 0;
    int descent = 0;
    for (const LabelText &label : labelTexts) {
        inks.push_back(fittedInk(label));
        ascent = std::max(ascent, inks.back().ascent());
        descent = std::max(descent, inks.back().descent());
    }
    // One baseline for all labels, with the tallest and the deepest letters
    // of them all centred in the band.
    const int inkHeight = ascent + descent + 1;
    if (inkHeight > labelHeight) {
        std::fprintf(stderr, "label lettering is %d rows high, more than %d\n", inkHeight, labelHeight);
        std::exit(1);
    }
    const int baseline = (labelHeight - inkHeight) / 2 + ascent;

    QDir(assetsDir).mkpath("labels");
    for (size_t i = 0; i < inks.size(); ++i) {
        const LabelText &label = labelTexts[i];
        save(drawLabel(label, inks[i], baseline), assetsDir + "/labels/" + label.name + ".png");
    }
}

} // namespace draw
