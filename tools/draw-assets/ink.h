#pragma once
// One line of text shaped right to left and rendered as a coverage mask.
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

namespace draw {

struct Ink {
    QImage coverage;  // Format_Alpha8: 0 where no ink, 255 where fully inked
    QRect bounds;     // the inked pixels within coverage
    int baseline = 0; // row of coverage that is the baseline

    int coverageAt(int x, int y) const;
    int ascent() const { return baseline - bounds.top(); }        // rows above the baseline
    int descent() const { return bounds.bottom() - baseline; }    // rows below it
};

// Shapes text as one right-to-left paragraph (so Persian joins and brackets
// mirror as they should; Latin words keep their own order) and renders it.
Ink renderInk(const QString &text, const QFont &font);

// A font of the given family and pixel size; exits if the family is not installed.
QFont loadFont(const QString &family, int pixelSize, bool bold);

// Spreads coverage by one pixel in every direction (the outline around the ink).
Ink dilated(const Ink &ink);

} // namespace draw
