#pragma once
// What every picture says, and where it goes. Texts are in logical (typing)
// order; they are laid out right to left.

namespace draw {

struct LabelText {
    const char *name;   // file name without ".png"
    const char *text;
    int width;          // width of the bitmap
    int boxWidth;       // width of the box that shows it; lettering stays left of it
};

inline constexpr LabelText labelTexts[] = {
    {"R1", "سراسری", 87, 39},
    {"R2", "فرهنگ", 87, 39},
    {"R3", "جوان", 87, 31},
    {"R4", "قرآن", 87, 31},
    {"R5", "پیام", 87, 23},
    {"R6", "معارف", 87, 31},
    {"R7", "معارف (ENG)", 87, 63},
    {"R8", "صدای آشنا", 87, 55},
    {"R9", "ورزش", 87, 31},
    {"T1", "شبکه یک", 87, 47},
    {"T2", "شبکه دو", 87, 39},
    {"T3", "شبکه سه", 87, 39},
    {"T4", "شبکه چهار", 87, 55},
    {"T5", "شبکه تهران", 87, 55},
    {"T6", "شبکه خبر", 87, 47},
    {"T7", "شبکه آموزش", 87, 63},
    {"T8", "شبکه قرآن", 87, 55},
    {"T9", "جام جم (یک)", 87, 71},
    {"T10", "جام جم (دو)", 87, 71},
    {"T11", "جام جم (سه)", 87, 71},
    {"T12", "شبکه لبیک", 87, 55},
    {"T13", "شبکه سلام", 87, 55},
    {"T14", "شبکه قدس", 87, 55},
    {"T15", "Press TV", 87, 55},
    {"D1", "حرم عبدالعظیم حسنی (ع)", 125, 125},
    {"D2", "حرم امام رضا (ع) - صحن انقلاب", 162, 151},
    {"D3", "حرم امام رضا (ع) - صحن جمهوری", 162, 151},
    {"D4", "حرم امام رضا (ع) - روضه منوره", 162, 151},
    {"D5", "حرم امام علی (ع)", 162, 111},
    {"D6", "حرم امام حسین (ع)", 162, 111},
    {"D7", "حرم حضرت عباس (ع)", 162, 111},
};

// The tile sheet: three columns of tiles 282 wide, one pixel of black between
// them; rows 37 high, one pixel of black below each (column 3 only for its
// first seven rows); below those the notice tile and a black area.
inline constexpr int sheetWidth = 848;
inline constexpr int sheetHeight = 455;
inline constexpr int tileWidth = 282;
inline constexpr int tileHeight = 37;
inline constexpr int columnPitch = 283;
inline constexpr int rowPitch = 38;
inline constexpr int ground = 169;

// Every title tile's lettering ends at x 267 of the tile and keeps to rows 6 to 30.
inline constexpr int tileTextRight = 267;
inline constexpr int tileTextTop = 6;
inline constexpr int tileTextBottom = 30;

struct TileText {
    int column;   // 0..2
    int row;      // 0..11
    const char *text;
};

inline constexpr TileText tileTexts[] = {
    {0, 0, "حرم عبدالعظیم حسنی (ع)"},
    {0, 1, "حرم امام رضا (ع) - صحن انقلاب"},
    {0, 2, "حرم امام رضا (ع) - صحن جمهوری"},
    {0, 3, "حرم امام رضا (ع) - روضهٔ منوره"},
    {0, 4, "حرم امام علی (ع)"},
    {0, 5, "حرم امام حسین (ع)"},
    {0, 6, "حرم حضرت عباس (ع)"},
    {0, 7, "رادیو سراسری"},
    {0, 8, "رادیو فرهنگ"},
    {0, 9, "رادیو جوان"},
    {0, 10, "رادیو قرآن"},
    {0, 11, "رادیو پیام"},
    {1, 0, "رادیو معارف"},
    {1, 1, "رادیو معارف (ENG)"},
    {1, 2, "رادیو صدای آشنا"},
    {1, 3, "رادیو ورزش"},
    {1, 4, "شبکه یک"},
    {1, 5, "شبکه دو"},
    {1, 6, "شبکه سه"},
    {1, 7, "شبکه چهار"},
    {1, 8, "شبکه تهران"},
    {1, 9, "شبکه آموزش"},
    {1, 10, "شبکه قرآن"},
    {1, 11, "شبکه خبر"},
    {2, 0, "شبکه جام جم (یک)"},
    {2, 1, "شبکه جام جم (دو)"},
    {2, 2, "شبکه جام جم (سه)"},
    {2, 3, "شبکه لبیک"},
    {2, 4, "شبکه سلام"},
    {2, 5, "شبکه قدس"},
    {2, 6, "شبکه PressTV"},
};

// The notice tile: column 3 from y 266 to 320; its line runs within x 27 to
// 267 and rows 14 to 35 of the tile. Below it, to the bottom, plain black.
inline constexpr int noticeTop = 266;
inline constexpr int noticeHeight = 55;
inline constexpr int noticeTextLeft = 27;
inline constexpr int noticeTextTop = 14;
inline constexpr int noticeTextBottom = 35;
inline constexpr const char *noticeText = "رایانه شما به اینترنت متصل نیست";

} // namespace draw
