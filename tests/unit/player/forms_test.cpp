/*
 * Checks the forms controls on their own, without the program's main window. The copy tests paint
 * from an in-memory sheet into a PictureBox and read the result back through image(), so two of
 * them need no shown window. The repaint test does show one, because it counts the paint events
 * that reach a box. The remaining tests drive clicks, array look-ups and error reports directly
 * and compare what comes back.
 */
#include "forms/controls.h"
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace forms;

namespace {

// A sheet whose every pixel tells where it came from.
QImage coordinateSheet(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    // Red and green hold the coordinates modulo 256, and blue holds the rest: (566, 275) becomes
    // (54, 19, 33). On an 848 x 455 sheet no two pixels are alike, so a copy that is off by one
    // pixel shows.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    return img;
}

class CountingBox : public PictureBox {
public:
    using PictureBox::PictureBox;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *e) override {
        // Counted before the base class draws, so the number is of paint events delivered, not of
        // PaintPicture calls.
        ++paints;
        PictureBox::paintEvent(e);
    }
};

} // namespace

TEST(PictureBox, UnscaledCopyIsClippedByTheBox) {
    const QImage sheet = coordinateSheet(848, 455);
    PictureBox box(nullptr);
    box.resize(281, 41);
    // The empty width and height ask for an unscaled copy. The box needs source columns 566 to 846
    // and rows 275 to 315, which lie inside the sheet, so no pixel is left unpainted.
    box.PaintPicture(sheet, 0, 0, {}, {}, 566, 275);
    for (int j = 0; j < 41; ++j)
        for (int i = 0; i < 281; ++i)
            ASSERT_EQ(box.image().pixel(i, j), sheet.pixel(566 + i, 275 + j)) << i << "," << j;
}

TEST(PictureBox, CopyNearTheSheetsEdgeLeavesTheRestAsItWas) {
    const QImage sheet = coordinateSheet(848, 455);
    PictureBox box(nullptr);
    box.resize(273, 33);
    box.PaintPicture(sheet, 0, 0, {}, {}, 800, 440); // only 48 x 15 pixels of sheet there
    EXPECT_EQ(box.image().pixel(47, 14), sheet.pixel(847, 454));
    // One step past the last copied column, and below it one step past the last row: both must
    // still have the white of an unpainted box.
    EXPECT_EQ(box.image().pixel(48, 14), qRgb(255, 255, 255));
    EXPECT_EQ(box.image().pixel(0, 15), qRgb(255, 255, 255));
}

TEST(PictureBox, StretchedCopyCoversTheTarget) {
    QImage sheet(848, 455, QImage::Format_RGB32);
    sheet.fill(qRgb(169, 169, 169));
    sheet.setPixel(10, 0, qRgb(0, 0, 0)); // just outside the 10 x 10 source
    PictureBox box(nullptr);
    box.resize(273, 33);
    // The target, 290 x 40, is larger than the box. Scaling that blends in neighbours from beyond
    // the source would pull the black pixel into the grey.
    box.PaintPicture(sheet, 0, 0, 290, 40, {}, {}, 10, 10);
    for (int j = 0; j < 33; ++j)
        for (int i = 0; i < 273; ++i)
            ASSERT_EQ(box.image().pixel(i, j), qRgb(169, 169, 169)) << i << "," << j;
}

TEST(PictureBox, RepeatingTheSamePaintDoesNotReachTheScreen) {
    const QImage sheet = coordinateSheet(848, 455);
    QWidget top;
    top.resize(400, 100);
    auto *box = new CountingBox(&top);
    box->setGeometry(0, 0, 273, 33);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    box->PaintPicture(sheet, 0, 0, {}, {}, 0, 266);
    QTest::qWait(50);
    // The baseline is taken once the first paint has settled, so paints caused by showing the
    // window are not blamed on the loop.
    const int after = box->paints;
    for (int n = 0; n < 20; ++n) {
        box->PaintPicture(sheet, 0, 0, {}, {}, 0, 266);
        // Lets a requested repaint arrive before the next call.
        QCoreApplication::processEvents();
    }
    QTest::qWait(50);
    EXPECT_EQ(box->paints, after);
    box->PaintPicture(sheet, 0, 0, {}, {}, 283, 0); // a different tile repaints
    QTest::qWait(50);
    EXPECT_GT(box->paints, after);
    EXPECT_EQ(box->image().pixel(0, 0), sheet.pixel(283, 0));
}

TEST(PictureBox, PictureIsAValueOfItsOwn) {
    QImage a(87, 17, QImage::Format_RGB888), b(87, 17, QImage::Format_RGB888);
    // The two images have equal pixels, so differing Picture() values must come from their
    // identity, not their content.
    a.fill(Qt::gray);
    b.fill(Qt::gray);
    PictureBox p1(nullptr), p2(nullptr), p3(nullptr);
    p1.setPicture(a);
    p2.setPicture(b);
    p3.setPicture(a);
    EXPECT_NE(p1.Picture(), p2.Picture());
    EXPECT_EQ(p1.Picture(), p3.Picture());
    EXPECT_NE(p1.Picture(), 0);
}

TEST(PictureBox, ClickNeedsPressAndReleaseInside) {
    PictureBox box(nullptr);
    box.resize(40, 17);
    box.show();
    QSignalSpy clicks(&box, &PictureBox::Click);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(5, 5));
    // x = 60 is outside the box, which is 40 wide, so the press alone must not count as a click.
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_EQ(clicks.count(), 1);
}

TEST(CommandButton, ValueIsTrueOnlyDuringItsOwnClick) {
    CommandButton a(nullptr), b(nullptr);
    // Both start as the opposite of what is expected, so the test also fails if the handler does
    // not run.
    bool during = false, other = true;
    QObject::connect(&a, &CommandButton::Click, [&] {
        during = a.Value();
        other = b.Value();
    });
    a.click();
    EXPECT_TRUE(during);
    EXPECT_FALSE(other);
    EXPECT_FALSE(a.Value());
}

TEST(ControlArray, ElementsRunFromOne) {
    ControlArray<CommandButton> array;
    CommandButton b1(nullptr), b2(nullptr);
    array.add(&b1);
    array.add(&b2);
    EXPECT_EQ(array(1), &b1);
    EXPECT_EQ(array(2)->Index(), 2);
    // Two elements are in the array: 0 and -1 lie below the first index, 3 just past the last.
    for (int bad : {0, 3, -1}) {
        try {
            array(bad);
            ADD_FAILURE() << bad;
        } catch (const RuntimeError &e) {
            EXPECT_EQ(e.number(), err::ControlArrayElement);
        }
    }
}

TEST(RuntimeError, ReportCarriesNumberAndText) {
    EXPECT_EQ(RuntimeError(53, QStringLiteral("File not found: Tolmek.data")).report(),
              QStringLiteral("Run-time error '53':\n\nFile not found: Tolmek.data"));
}
