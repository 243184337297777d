// The pictures compiled into the program: label pictures, tile sheet, icon.
#include "assets.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QString>
#include <algorithm>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

namespace {

// Checks the compiled-in pictures at two levels: raw file headers, read byte by byte, and pixels
// as Qt decodes them. The byte helpers serve the PNG, JPEG and icon header tests, while the pixel
// tests go through one grey reader that looks at the red channel alone. Labels and title tiles are
// table-driven, one parameterised case per picture or tile position, and the tile sheet is decoded
// once and shared by its tests. A resource that can't be opened comes back as empty bytes, which
// the header tests turn into a failed assertion.
QByteArray resourceBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The quint8 cast keeps a byte such as 0xff at 255 where char is signed, so it can't be confused
// with the -1 that marks a read past the end. Only the upper end is checked, so i must not be
// negative.
int byteAt(const QByteArray &bytes, qsizetype i) { return i < bytes.size() ? quint8(bytes[i]) : -1; }
// A -1 from either byte leaves the result negative, because its sign bits survive the shift and
// the OR. A truncated file therefore can't match a non-negative expected value. The same holds for
// le16.
int be16(const QByteArray &bytes, qsizetype i) { return byteAt(bytes, i) << 8 | byteAt(bytes, i + 1); }
int le16(const QByteArray &bytes, qsizetype i) { return byteAt(bytes, i) | byteAt(bytes, i + 1) << 8; }
long le32(const QByteArray &bytes, qsizetype i) { return long(le16(bytes, i)) | long(le16(bytes, i + 2)) << 16; }
long be32(const QByteArray &bytes, qsizetype i) { return long(be16(bytes, i)) << 16 | long(be16(bytes, i + 2)); }

// Reading red alone is enough only because separate tests require red, green and blue to be equal
// in the labels and the sheet.
int grey(const QImage &image, int x, int y) { return qRed(image.pixel(x, y)); }

TEST(AssetPaths, NameTheCompiledInResources)
{
    EXPECT_EQ(assets::labelPath('R', 1), ":/labels/R1.png");
    EXPECT_EQ(assets::labelPath('T', 15), ":/labels/T15.png");
    EXPECT_EQ(assets::labelPath('D', 7), ":/labels/D7.png");
    EXPECT_EQ(assets::tileSheetPath, ":/tiles/TD.jpg");
    EXPECT_EQ(assets::iconPath, ":/icon/tolmek.ico");
    // The counts are the last valid index of each group. Probing count + 1 as well, for example
    // R10, catches a picture added without this table being updated.
    for (const auto &[group, count] : {std::pair{'R', 9}, std::pair{'T', 15}, std::pair{'D', 7}}) {
        for (int index = 1; index <= count; ++index)
            EXPECT_TRUE(QFile::exists(assets::labelPath(group, index))) << group << index;
        EXPECT_FALSE(QFile::exists(assets::labelPath(group, count + 1))) << group << count + 1;
    }
    EXPECT_TRUE(QFile::exists(assets::tileSheetPath));
    EXPECT_TRUE(QFile::exists(assets::iconPath));
}

// ---------------------------------------------------------------- labels

constexpr int labelHeight = 17;
// One grey per row, from the top down. The band doesn't vary along x, so this single column
// describes it across the whole width. Comparisons with it are exact, which lossless PNG allows.
constexpr int bandGrey[labelHeight] = {80, 76, 74, 73, 69, 61, 41, 41, 41, 41, 41, 41, 41, 43, 44, 45, 49};

struct LabelCase {
    // Serves as resource file name and as test name suffix, so it must be unique and made of
    // letters, digits or underscores.
    const char *name;
    int width;     // of the picture
    int boxWidth;  // of the box that shows it
};

// GoogleTest finds this by argument lookup and prints the name in failure messages instead of the
// struct's raw bytes.
void PrintTo(const LabelCase &c, std::ostream *os) { *os << c.name; }

const LabelCase labelCases[] = {
    {"R1", 87, 39},  {"R2", 87, 39},  {"R3", 87, 31},  {"R4", 87, 31},  {"R5", 87, 23},
    {"R6", 87, 31},  {"R7", 87, 63},  {"R8", 87, 55},  {"R9", 87, 31},
    {"T1", 87, 47},  {"T2", 87, 39},  {"T3", 87, 39},  {"T4", 87, 55},  {"T5", 87, 55},
    {"T6", 87, 47},  {"T7", 87, 63},  {"T8", 87, 55},  {"T9", 87, 71},  {"T10", 87, 71},
    {"T11", 87, 71}, {"T12", 87, 55}, {"T13", 87, 55}, {"T14", 87, 55}, {"T15", 87, 55},
    {"D1", 125, 125}, {"D2", 162, 151}, {"D3", 162, 151}, {"D4", 162, 151},
    {"D5", 162, 111}, {"D6", 162, 111}, {"D7", 162, 111},
};

class LabelPicture : public testing::TestWithParam<LabelCase> {
protected:
    QString path() const { return QString(":/labels/%1.png").arg(GetParam().name); }
    QImage image() const { return QImage(path()); }
    // Expects x inside the picture and a height of at least labelHeight; neither is checked here.
    bool columnIsBand(const QImage &label, int x) const
    {
        for (int y = 0; y < labelHeight; ++y) {
            if (grey(label, x, y) != bandGrey[y])
                return false;
        }
        return true;
    }
};

TEST_P(LabelPicture, IsA24BitRgbPngOfItsSize)
{
    const QByteArray png = resourceBytes(path());
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk: 4 length, 4 type, 13 data and 4
    // checksum. Past this point the fixed offsets up to 25 are in range.
    ASSERT_GE(png.size(), 33) << "missing " << qPrintable(path());
    ASSERT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    ASSERT_EQ(png.mid(12, 4), QByteArray("IHDR"));
    EXPECT_EQ(be32(png, 16), GetParam().width);
    EXPECT_EQ(be32(png, 20), labelHeight);
    EXPECT_EQ(byteAt(png, 24), 8) << "bits per sample";
    EXPECT_EQ(byteAt(png, 25), 2) << "colour type: RGB without alpha";

    // The decoded picture is checked apart from the header, since a correct header says nothing
    // about whether the pixel data can be read.
    const QImage label = image();
    ASSERT_FALSE(label.isNull());
    EXPECT_EQ(label.size(), QSize(GetParam().width, labelHeight));
    EXPECT_FALSE(label.hasAlphaChannel());
}

TEST_P(LabelPicture, IsPureGrey)
{
    const QImage label = image();
    ASSERT_FALSE(label.isNull());
    for (int y = 0; y < label.height(); ++y) {
        for (int x = 0; x < label.width(); ++x) {
            const QRgb p = label.pixel(x, y);
            // ASSERT ends the test at the first coloured pixel, so a wrong picture doesn't report
            // thousands of failures.
            ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << "pixel " << x << "," << y;
        }
    }
}

TEST_P(LabelPicture, BandOutsideTheLettering)
{
    // Left of the lettering and from the box's right edge on, only the band.
    const QImage label = image();
    ASSERT_FALSE(label.isNull());
    for (int x : {0, 1})
        EXPECT_TRUE(columnIsBand(label, x)) << "column " << x;
    // For R5 this covers columns 23 to 86. For D1 the box is as wide as the picture, 125, so the
    // loop runs zero times.
    for (int x = GetParam().boxWidth; x < label.width(); ++x)
        EXPECT_TRUE(columnIsBand(label, x)) << "column " << x;
}

TEST_P(LabelPicture, LightLetteringFromTwoPixelsLeftInsideTheBox)
{
    const QImage label = image();
    ASSERT_FALSE(label.isNull());
    int first = -1;
    int last = -1;
    int brightest = 0;
    for (int x = 0; x < label.width(); ++x) {
        for (int y = 0; y < labelHeight; ++y) {
            const int g = grey(label, x, y);
            EXPECT_GE(g, bandGrey[y]) << "lettering is lighter than the band, at " << x << "," << y;
            if (g != bandGrey[y]) {
                // Columns are scanned left to right, so first keeps the leftmost differing column
                // and last ends on the rightmost. A label without lettering leaves first at -1 and
                // fails the check against 2.
                first = first < 0 ? x : first;
                last = x;
            }
            brightest = std::max(brightest, g);
        }
    }
    EXPECT_EQ(first, 2);
    EXPECT_LT(last, GetParam().boxWidth);
    EXPECT_GE(brightest, 220) << "lettering light enough to read";
}

INSTANTIATE_TEST_SUITE_P(Assets, LabelPicture, testing::ValuesIn(labelCases),
                         [](const testing::TestParamInfo<LabelCase> &info) { return info.param.name; });

// ---------------------------------------------------------------- tile sheet

constexpr int sheetWidth = 848;
// Twelve rows at a pitch of 38 would take 456; the sheet stops one short, so the last row has no
// line below it. Across, three columns of 282 and two one-pixel lines make 848.
constexpr int sheetHeight = 455;
constexpr int ground = 169;
constexpr int groundTolerance = 4;  // JPEG
constexpr int darkBelow = 60;       // a separator or the black area
// Greys from 60 to 120 satisfy neither limit, so a blurred pixel fails both a test that wants a
// line and one that wants none.
constexpr int lightAbove = 120;     // certainly neither

const QImage &sheet()
{
    // Decoded on the first call and kept for the rest of the process. The conversion gives the
    // tests one pixel format whatever format the JPEG reader returns.
    static const QImage image = QImage(":/tiles/TD.jpg").convertToFormat(QImage::Format_RGB32);
    return image;
}

TEST(TileSheet, IsBaselineJpegWithThreeComponentsSampledOneByOne)
{
    const QByteArray jpeg = resourceBytes(":/tiles/TD.jpg");
    ASSERT_EQ(be16(jpeg, 0), 0xffd8) << "start of image";
    int frames = 0;
    qsizetype i = 2;
    // Walks the header segments: 0xff, a marker byte, then a two-byte length. The bound guarantees
    // those four bytes exist before they are used.
    while (i + 4 <= jpeg.size()) {
        ASSERT_EQ(byteAt(jpeg, i), 0xff) << "marker expected at " << i;
        const int marker = byteAt(jpeg, i + 1);
        const int length = be16(jpeg, i + 2);
        // The range 0xc0 to 0xcf holds the start-of-frame markers, except 0xc4 (Huffman tables),
        // 0xc8 (reserved) and 0xcc (arithmetic coding conditions).
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
            ++frames;
            EXPECT_EQ(marker, 0xc0) << "only baseline frames";
            EXPECT_EQ(byteAt(jpeg, i + 4), 8) << "bits per sample";
            EXPECT_EQ(be16(jpeg, i + 5), sheetHeight);
            EXPECT_EQ(be16(jpeg, i + 7), sheetWidth);
            // Each component takes three bytes from i + 10: id, sampling, quantisation table.
            // Hence the stride of 3 from i + 11, and 0x11 means a factor of 1 in both directions.
            ASSERT_EQ(byteAt(jpeg, i + 9), 3) << "components";
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(byteAt(jpeg, i + 11 + 3 * c), 0x11) << "sampling of component " << c;
        }
        // Compressed data follows the scan header without segment lengths, so walking on would
        // misread it as markers.
        if (marker == 0xda)
            break;  // start of scan: the headers are over
        // The length counts its own two bytes but not the marker's two. A segment of length 16 at
        // 2 puts the next one at 20.
        i += 2 + length;
    }
    EXPECT_EQ(frames, 1);
}

TEST(TileSheet, SizeAndPureGrey)
{
    ASSERT_EQ(sheet().size(), QSize(sheetWidth, sheetHeight));
    for (int y = 0; y < sheetHeight; ++y) {
        for (int x = 0; x < sheetWidth; ++x) {
            const QRgb p = sheet().pixel(x, y);
            ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << "pixel " << x << "," << y;
        }
    }
}

TEST(TileSheet, TopLeftSquareIsPlainGround)
{
    // Ties the constant ground to the real sheet: greys 165 to 173 pass. The lettering search in
    // look() measures its differences from that constant.
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x)
            EXPECT_NEAR(grey(sheet(), x, y), ground, groundTolerance) << x << "," << y;
    }
}

TEST(TileSheet, SeparatorLines)
{
    for (int x : {282, 565}) {
        for (int y = 0; y < sheetHeight; ++y)
            ASSERT_LT(grey(sheet(), x, y), darkBelow) << "column line at " << x << "," << y;
    }
    for (int r = 0; r <= 10; ++r) {
        // r = 0 gives y = 37 and r = 10 gives 417. The last line to cross column 3 is r = 6, at
        // 265; r = 7, at 303, stops at the column line.
        const int y = 38 * r + 37;
        const int right = r <= 6 ? sheetWidth : 565;  // column 3 only for its first seven rows
        for (int x = 0; x < right; ++x)
            ASSERT_LT(grey(sheet(), x, y), darkBelow) << "row line at " << x << "," << y;
    }
}

TEST(TileSheet, NoLineWhereThereIsNone)
{
    // Must agree with the lines required by SeparatorLines. It lets the edge scans below skip the
    // places where a line meets the edge.
    const auto isLine = [](int x, int y) { return x == 282 || x == 565 || (y % 38 == 37 && (x < 565 || y <= 265)); };
    // Outer edges, and column 3 below its seventh row (the notice tile).
    std::vector<std::pair<int, int>> points;
    for (int x = 0; x < sheetWidth; ++x)
        points.emplace_back(x, 0);
    for (int x = 0; x < 565; ++x)
        points.emplace_back(x, sheetHeight - 1);
    for (int y = 0; y < sheetHeight; ++y)
        points.emplace_back(0, y);
    for (int y = 0; y <= 320; ++y)
        points.emplace_back(sheetWidth - 1, y);
    // Row 303 is where an eighth line would cross column 3 if the pitch went on.
    for (int x = 566; x < sheetWidth; ++x)
        points.emplace_back(x, 303);
    for (const auto &[x, y] : points) {
        if (!isLine(x, y)) {
            EXPECT_GT(grey(sheet(), x, y), lightAbove) << x << "," << y;
        }
    }
}

TEST(TileSheet, PlainBlackBelowTheNotice)
{
    long sum = 0;
    for (int y = 321; y < sheetHeight; ++y) {
        for (int x = 566; x < sheetWidth; ++x) {
            ASSERT_LT(grey(sheet(), x, y), darkBelow) << x << "," << y;
            sum += grey(sheet(), x, y);
        }
    }
    // The region has 134 x 282 = 37788 pixels. Single pixels may reach 59 because of JPEG noise,
    // but the mean must stay below 4, so an evenly dark grey area fails.
    EXPECT_LT(sum / ((sheetHeight - 321) * (sheetWidth - 566)), 4);
}

// What a window of the sheet holds.
struct Window {
    int darkPixels = 0;       // letters
    int lightPixels = 0;      // their outline
    // Starts at the largest grey so that the first border pixel replaces it.
    int minimumOnBorder = 255;
    // Stays null when nothing differs. QRect's right() and bottom() are the last pixels inside,
    // not one past them.
    QRect lettering;          // where the sheet differs clearly from the ground
};

// The window must lie inside the sheet; no bounds are checked.
Window look(int left, int top, int width, int height)
{
    Window w;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const int g = grey(sheet(), x, y);
            w.darkPixels += g < 80;
            w.lightPixels += g > 215;
            if (x == left || y == top || x == left + width - 1 || y == top + height - 1)
                w.minimumOnBorder = std::min(w.minimumOnBorder, g);
            // With ground at 169 this takes greys below 129 or above 209. That is wider than the
            // two counters, so soft letter edges still count towards the extent. Uniting with a
            // null rectangle yields the single pixel.
            if (std::abs(g - ground) > 40)
                w.lettering |= QRect(x, y, 1, 1);
        }
    }
    return w;
}

struct TileCase {
    const char *entry;
    int x;  // the title tile position of the entry
    int y;
};

void PrintTo(const TileCase &c, std::ostream *os) { *os << c.entry; }

const TileCase tileCases[] = {
    {"R1", 0, 266},   {"R2", 0, 304},   {"R3", 0, 343},   {"R4", 0, 380},   {"R5", 0, 419},
    {"R6", 283, 0},   {"R7", 283, 38},  {"R8", 283, 77},  {"R9", 283, 115},
    {"T1", 283, 152}, {"T2", 283, 190}, {"T3", 283, 228}, {"T4", 283, 266}, {"T5", 283, 304},
    {"T6", 283, 419}, {"T7", 283, 342}, {"T8", 283, 381}, {"T9", 566, 0},   {"T10", 566, 38},
    {"T11", 566, 76}, {"T12", 566, 114}, {"T13", 566, 152}, {"T14", 566, 190}, {"T15", 566, 228},
    {"D1", 0, 1},     {"D2", 0, 39},    {"D3", 0, 77},    {"D4", 0, 115},   {"D5", 0, 153},
    {"D6", 0, 191},   {"D7", 0, 228},
};

class TitleTile : public testing::TestWithParam<TileCase> {};

TEST_P(TitleTile, WindowHoldsOneWholeTileLine)
{
    const TileCase &c = GetParam();
    // The window is smaller than the 282 x 37 area between the lines, so a position off by a few
    // pixels can bring a separator onto its border, where minimumOnBorder shows it.
    const Window w = look(c.x, c.y, 273, 33);
    EXPECT_GT(w.minimumOnBorder, lightAbove) << "a separator line along the window";
    EXPECT_GT(w.darkPixels, 150) << "letters";
    EXPECT_GT(w.lightPixels, 150) << "their light outline";

    // The line ends 14 pixels before the tile's right edge, within rows 6 to 30.
    const int tileTop = c.y - c.y % 38;
    // The title positions start zero or one row below their tile's top, so rows are measured from
    // the tile: for R3, 343 % 38 is 1 and the top is 342.
    const QRect &l = w.lettering;
    // Column 267 is 14 before the tile's last column, 281. One pixel of slack allows for JPEG blur
    // at the letter edges.
    EXPECT_NEAR(l.right() - c.x, 267, 1);
    EXPECT_GE(l.top() - tileTop, 6 - 1);
    EXPECT_LE(l.bottom() - tileTop, 30 + 1);
    EXPECT_GE(l.left() - c.x, 2);
}

INSTANTIATE_TEST_SUITE_P(Assets, TitleTile, testing::ValuesIn(tileCases),
                         [](const testing::TestParamInfo<TileCase> &info) { return info.param.entry; });

TEST(TileSheet, NoticeWindowHoldsTheWholeNoticeAndNoBlackArea)
{
    // Covers x 566 to 846 and y 275 to 315, which ends above the black area starting at 321.
    const Window w = look(566, 275, 281, 41);
    EXPECT_GT(w.minimumOnBorder, lightAbove);
    EXPECT_GT(w.darkPixels, 150);
    EXPECT_GT(w.lightPixels, 150);
    // Its line runs within x 27 to 267 and rows 14 to 35 of the notice tile.
    const QRect &l = w.lettering;
    EXPECT_GE(l.left() - 566, 27 - 1);
    EXPECT_NEAR(l.right() - 566, 267, 1);
    // 266 is the notice tile's top, 7 x 38. The window itself begins nine rows lower, so lettering
    // that starts too high, at rows 9 to 12, is still seen and fails here.
    EXPECT_GE(l.top() - 266, 14 - 1);
    EXPECT_LE(l.bottom() - 266, 35 + 1);
}

// ---------------------------------------------------------------- icon

struct IconEntry {
    int width;
    int height;
    // The directory stores this in one byte, where 0 stands for 256 colours or more.
    int colours;
    int bits;
    // Needed by std::count, which looks for complete entries, the colour count included.
    bool operator==(const IconEntry &o) const
    {
        return width == o.width && height == o.height && colours == o.colours && bits == o.bits;
    }
};

std::ostream &operator<<(std::ostream &os, const IconEntry &e)
{
    return os << e.width << "x" << e.height << " " << e.bits << " bits";
}

TEST(Icon, NineImagesInThreeSizesAndThreeDepths)
{
    const QByteArray ico = resourceBytes(":/icon/tolmek.ico");
    ASSERT_GE(ico.size(), 6);
    EXPECT_EQ(le16(ico, 0), 0);
    EXPECT_EQ(le16(ico, 2), 1) << "an icon, not a cursor";
    ASSERT_EQ(le16(ico, 4), 9);
    std::vector<IconEntry> entries;
    for (int i = 0; i < 9; ++i) {
        // The directory header takes 6 bytes and each entry 16, so the ninth entry starts at 134.
        const qsizetype e = 6 + 16 * i;
        const IconEntry entry{byteAt(ico, e), byteAt(ico, e + 1), byteAt(ico, e + 2), le16(ico, e + 6)};
        entries.push_back(entry);
        const long size = le32(ico, e + 8);
        const long offset = le32(ico, e + 12);
        // ASSERT, because the header reads that follow rely on the offset lying within the file.
        ASSERT_LE(offset + size, ico.size()) << entry;
        // The image is a bitmap of the same size and depth (twice as high, for its mask).
        EXPECT_EQ(le32(ico, offset), 40) << entry;
        // Offsets 4, 8 and 14 from the image start are width, height and bit depth in the 40-byte
        // bitmap header. A PNG-compressed image would already fail the check for 40.
        EXPECT_EQ(le32(ico, offset + 4), entry.width) << entry;
        EXPECT_EQ(le32(ico, offset + 8), 2 * entry.height) << entry;
        EXPECT_EQ(le16(ico, offset + 14), entry.bits) << entry;
    }
    for (int size : {16, 32, 48}) {
        for (int bits : {4, 8, 32}) {
            const IconEntry wanted{size, size, bits == 4 ? 16 : 0, bits};
            // Nine combinations, each found exactly once among nine entries, leave no room for a
            // duplicate or an unexpected image.
            EXPECT_EQ(std::count(entries.begin(), entries.end(), wanted), 1) << wanted;
        }
    }
}

TEST(Icon, QtReadsEveryImage)
{
    QImageReader reader(":/icon/tolmek.ico");
    ASSERT_TRUE(reader.canRead()) << qPrintable(reader.errorString());
    ASSERT_EQ(reader.imageCount(), 9);
    QList<int> sizes;
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << "image " << i << ": " << qPrintable(reader.errorString());
        EXPECT_EQ(image.width(), image.height());
        sizes.append(image.width());
        // Transparent corners, an opaque middle.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "image " << i;
        // Integer halves pick the middle: pixel (8, 8) in a 16-pixel image.
        EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255) << "image " << i;
    }
    // Sorting keeps the test independent of the order of the images in the file.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, QList<int>({16, 16, 16, 32, 32, 32, 48, 48, 48}));
}

TEST(Icon, ThemeImages)
{
    for (int size : {16, 32, 48}) {
        // These files are read from disk, not from the compiled-in resources. TOLMEK_ASSETS_DIR
        // must be a string literal, since it is joined to the next one at compile time.
        const QImage image(QString(TOLMEK_ASSETS_DIR "/icon/tolmek-%1.png").arg(size));
        ASSERT_FALSE(image.isNull()) << size;
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_EQ(image.depth(), 32);
    }
}

} // namespace
