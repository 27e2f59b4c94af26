#include "SkinPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace Skin;

namespace {

std::string Name(TColour c)
{
    return "(" + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + ")";
}

// A rectangle of pixels the picture must have, both ends inclusive; `step` 2 takes every
// other row (the ridges).
struct TStated {
    int x0, y0, x1, y1;
    TColour colour;
    int step = 1;
};
using TStatedList = std::vector<TStated>;

// Compares every pixel that a statement covers; where statements overlap, the first one holds,
// so a list gives the particular pixels before the general ones. Pixels nothing states are not
// looked at.
void ExpectStated(const TPicture& picture, const TStatedList& stated)
{
    std::vector<std::optional<TColour>> expected(static_cast<std::size_t>(picture.Width * picture.Height));
    for (const TStated& s : stated)
        for (int y = s.y0; y <= s.y1; y += s.step)
            for (int x = s.x0; x <= s.x1; ++x) {
                ASSERT_TRUE(x >= 0 && x < picture.Width && y >= 0 && y < picture.Height) << x << "," << y;
                auto& want = expected[static_cast<std::size_t>(y * picture.Width + x)];
                if (!want)
                    want = s.colour;
            }
    int mismatches = 0;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            const auto& want = expected[static_cast<std::size_t>(y * picture.Width + x)];
            if (want && picture.Pixel(x, y) != *want && ++mismatches <= 10)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << Name(picture.Pixel(x, y))
                              << ", stated " << Name(*want);
        }
}

// One row or column of the frame's profile, outside to inside on the left and the top.
constexpr std::array<TColour, 6> Profile{Black, White, FaceGrey, FaceGrey, ShadowGrey, Black};

void AddProfileColumns(TStatedList& list, int x0, int y0, int y1)
{
    for (int i = 0; i < 6; ++i)
        list.push_back({x0 + i, y0, x0 + i, y1, Profile[static_cast<std::size_t>(i)]});
}

void AddProfileRows(TStatedList& list, int x0, int x1, int y0)
{
    for (int i = 0; i < 6; ++i)
        list.push_back({x0, y0 + i, x1, y0 + i, Profile[static_cast<std::size_t>(i)]});
}

// The rows every title-bar piece shares: black, white on top; shadow grey, black at the bottom.
void AddTitleEdges(TStatedList& list, int width)
{
    list.push_back({0, 0, width - 1, 0, Black});
    list.push_back({0, 1, width - 1, 1, White});
    list.push_back({0, 20, width - 1, 20, ShadowGrey});
    list.push_back({0, 21, width - 1, 21, Black});
}

// The 12 x 12 box of the title bar at (x, y). Its shading is checked on its own.
void AddBox(TStatedList& list, int x, int y)
{
    const TStatedList box{
        {x, y, x + 11, y, OutlineGrey},            // outer line, top
        {x, y, x, y + 11, OutlineGrey},            // and left
        {x + 1, y + 1, x + 10, y + 1, BoxDark},    // dark line, top
        {x + 1, y + 10, x + 10, y + 10, BoxDark},  // bottom
        {x + 1, y + 1, x + 1, y + 10, BoxDark},    // left
        {x + 10, y + 1, x + 10, y + 10, BoxDark},  // right
        {x + 11, y + 1, x + 11, y + 11, White},    // highlight, right
        {x + 1, y + 11, x + 11, y + 11, White},    // and below
        {x + 9, y + 2, x + 9, y + 9, OutlineGrey}, // the shading's right edge
        {x + 2, y + 9, x + 9, y + 9, OutlineGrey}, // and bottom edge
        {x + 2, y + 2, x + 2, y + 2, ShadowGrey},  // the shading starts
        {x + 8, y + 8, x + 8, y + 8, White},       // and ends
    };
    list.insert(list.end(), box.begin(), box.end());
}

TStatedList TitleStated()
{
    return {
        {0, 0, 0, 0, Black},        {0, 1, 0, 1, White},         {0, 2, 0, 3, FaceGrey},
        {0, 4, 0, 14, White, 2},    {0, 5, 0, 15, RidgeGrey, 2}, {0, 16, 0, 19, FaceGrey},
        {0, 20, 0, 20, ShadowGrey}, {0, 21, 0, 21, Black},
    };
}

TStatedList CaptionStated()
{
    // clang-format off
    TStatedList list{
        {0, 4, 0, 14, White, 2},                                      // left stubs
        {0, 5, 1, 15, RidgeGrey, 2},     {114, 4, 115, 14, White, 2}, // right stubs
        {115, 5, 115, 15, RidgeGrey, 2}, {0, 2, 115, 3, FaceGrey},    // face grey above, below and beside the
                                                                      // lettering
        {0, 16, 115, 19, FaceGrey},      {0, 4, 7, 15, FaceGrey},     {106, 4, 115, 15, FaceGrey},
    };
    // clang-format on
    AddTitleEdges(list, 116);
    return list;
}

TStatedList CloseStated()
{
    TStatedList list{
        {0, 0, 21, 0, Black}, // the window's top edge
        {0, 0, 0, 21, Black}, // and left edge
        {1, 1, 1, 21, White},       {2, 2, 3, 21, FaceGrey}, {21, 4, 21, 14, White, 2}, // ridge stubs
        {4, 21, 4, 21, ShadowGrey}, // the title's bottom turns down the left edge
    };
    AddBox(list, 4, 4);
    AddTitleEdges(list, 22);
    return list;
}

TStatedList ShadeStated()
{
    TStatedList list{
        {3, 9, 12, 9, BoxDark},                                  // the shade's bars
        {3, 11, 12, 11, BoxDark},    {18, 0, 18, 21, Black},     // the window's right edge
        {17, 1, 17, 1, FaceGrey},                                // the bevel's corner
        {17, 2, 17, 21, ShadowGrey}, {14, 20, 16, 20, FaceGrey}, // the title's bottom meets the right edge
    };
    AddProfileColumns(list, 13, 21, 21);
    AddBox(list, 2, 4);
    AddTitleEdges(list, 19);
    return list;
}

TStatedList MaxMinStated()
{
    TStatedList list{
        {12, 6, 12, 11, BoxDark}, // the small window
        {6, 11, 12, 11, BoxDark},
        {0, 5, 0, 15, RidgeGrey, 2}, // ridge stubs
    };
    AddBox(list, 5, 4);
    AddTitleEdges(list, 20);
    return list;
}

TStatedList EdgeStated()
{
    TStatedList list;
    AddProfileColumns(list, 0, 0, 0);
    return list;
}

TStatedList BottomStated()
{
    TStatedList list;
    AddProfileRows(list, 0, 0, 0);
    return list;
}

TStatedList FootLeftStated()
{
    TStatedList list{
        {0, 25, 0, 25, Black},    {1, 25, 1, 25, White},      {2, 25, 4, 25, FaceGrey}, {5, 25, 5, 25, White},
        {0, 26, 0, 27, Black},    {1, 26, 1, 27, White},      {2, 26, 5, 27, FaceGrey}, {0, 28, 0, 28, Black},
        {1, 28, 1, 28, FaceGrey}, {2, 28, 5, 28, ShadowGrey}, {0, 29, 5, 29, Black},
    };
    AddProfileColumns(list, 0, 0, 24);
    return list;
}

TStatedList ResizeStated()
{
    TStatedList list{
        {0, 0, 14, 8, White},        {0, 29, 20, 29, Black},    // the frame's bottom
        {0, 28, 19, 28, ShadowGrey}, {20, 9, 20, 28, Black},    // and right side
        {19, 9, 19, 27, ShadowGrey}, {0, 9, 15, 9, Black},      // the square's top line
        {0, 10, 0, 27, Black},                                  // and left line
        {1, 10, 18, 10, White},                                 // its highlight
        {1, 11, 1, 27, White},       {2, 11, 18, 12, FaceGrey}, // face above and below the grip
        {2, 24, 18, 27, FaceGrey},
    };
    AddProfileColumns(list, 15, 0, 9);
    return list;
}

TStatedList PageStated()
{
    TStatedList list{
        {0, 3, 20, 3, Black},   // the square's top
        {20, 3, 20, 23, Black}, // and right
        {0, 0, 23, 2, White},   // above the square
        {21, 3, 23, 23, White}, // right of it
    };
    for (int i = 0; i <= 20; ++i) {
        list.push_back({i, 3 + i, i, 3 + i, Black});      // the diagonal
        list.push_back({i + 1, 3 + i, 19, 3 + i, White}); // the page above it
    }
    AddProfileRows(list, 0, 23, 24);
    return list;
}

TStatedList AboutStated()
{
    return {
        {6, 9, 12, 14, White},        // the pane: white,
        {6, 9, 13, 15, BoxShade238},  // grey 238 on its right and bottom,
        {5, 7, 14, 16, Black},        // in the black frame with its title bar
        {4, 6, 15, 17, FaceGrey},     // the surround
        {16, 7, 16, 18, OutlineGrey}, // the drop shadow
        {5, 18, 16, 18, OutlineGrey}, {0, 0, 19, 23, White},
    };
}

struct TPictureCase {
    const char* fileName;
    int width, height;
    TStatedList (*stated)();
};

const TPictureCase PictureCases[] = {
    {"imgTitle.bmp", 1, 22, TitleStated},    {"imgCaption.bmp", 116, 22, CaptionStated},
    {"imgClose.bmp", 22, 22, CloseStated},   {"imgShade.bmp", 19, 22, ShadeStated},
    {"imgMaxMin.bmp", 20, 22, MaxMinStated}, {"imgLeft.bmp", 6, 1, EdgeStated},
    {"imgBottom.bmp", 1, 6, BottomStated},   {"imgFootLeft.bmp", 6, 30, FootLeftStated},
    {"imgResize.bmp", 21, 30, ResizeStated}, {"imgPage.bmp", 24, 30, PageStated},
    {"imgAbout.bmp", 20, 24, AboutStated},   {"MainIcon.bmp", 32, 32, nullptr},
};

TPicture Draw(std::string_view fileName)
{
    for (const TSkinPicture& p : SkinPictures())
        if (p.FileName == fileName)
            return p.Draw();
    ADD_FAILURE() << fileName << " is not in the list";
    return TPicture(0, 0, Black);
}

constexpr std::array<TColour, 15> Palette{
    Black,       White,           FaceGrey,        ShadowGrey,   OutlineGrey,
    RidgeGrey,   BoxDark,         BoxShade170,     BoxShade187,  BoxShade221,
    BoxShade238, DiagonalGrey128, DiagonalGrey144, LetteringRed, LetteringBlue,
};

bool InPalette(TColour c)
{
    return std::find(Palette.begin(), Palette.end(), c) != Palette.end();
}

TEST(SkinPictures, ListHoldsEveryPictureOnceWithItsSize)
{
    std::set<std::string_view> names;
    for (const TSkinPicture& p : SkinPictures())
        EXPECT_TRUE(names.insert(p.FileName).second) << p.FileName;
    EXPECT_EQ(names.size(), std::size(PictureCases));
    for (const TPictureCase& c : PictureCases) {
        SCOPED_TRACE(c.fileName);
        const TPicture picture = Draw(c.fileName);
        EXPECT_EQ(picture.Width, c.width);
        EXPECT_EQ(picture.Height, c.height);
        EXPECT_EQ(picture.Pixels.size(), static_cast<std::size_t>(c.width * c.height * 3));
    }
}

TEST(SkinPictures, UseOnlyThePalette)
{
    for (const TSkinPicture& p : SkinPictures()) {
        const TPicture picture = p.Draw();
        for (int y = 0; y < picture.Height; ++y)
            for (int x = 0; x < picture.Width; ++x)
                EXPECT_TRUE(InPalette(picture.Pixel(x, y))) << p.FileName << " " << x << "," << y;
    }
}

TEST(SkinPictures, HaveTheStatedPixels)
{
    for (const TPictureCase& c : PictureCases)
        if (c.stated) {
            SCOPED_TRACE(c.fileName);
            ExpectStated(Draw(c.fileName), c.stated());
        }
}

// Inside the box, the shading gets lighter to the right and downwards, through the box
// shading greys, from shadow grey to white.
TEST(SkinPictures, BoxShadingLightensToTheBottomRight)
{
    const TPicture close = imgClose();
    constexpr int Left = 6, Top = 6, Side = 7;
    std::set<int> levels;
    for (int y = Top; y < Top + Side; ++y)
        for (int x = Left; x < Left + Side; ++x) {
            const TColour c = close.Pixel(x, y);
            levels.insert(c.R);
            EXPECT_TRUE(c == ShadowGrey || c == BoxShade170 || c == BoxShade187 || c == BoxShade221 ||
                        c == BoxShade238 || c == White)
                << x << "," << y << " " << Name(c);
            if (x > Left) {
                EXPECT_GE(c.R, close.Pixel(x - 1, y).R) << x << "," << y;
            }
            if (y > Top) {
                EXPECT_GE(c.R, close.Pixel(x, y - 1).R) << x << "," << y;
            }
        }
    EXPECT_EQ(levels.size(), 6u) << "every shading grey is used";
}

// The caption's lettering: red only in "Page"'s cell, blue only in "Memo"'s, both there; and
// no black between the top and bottom rows, since black is the caption's transparent colour.
TEST(SkinPictures, CaptionLetteringKeepsToItsCells)
{
    struct TCell {
        TColour ink;
        int x0, y0, x1, y1;
    };
    const TCell Cells[] = {{LetteringRed, 8, 6, 54, 15}, {LetteringBlue, 55, 4, 105, 15}};
    const TPicture caption = imgCaption();
    EXPECT_EQ(caption.Pixel(0, caption.Height - 1), Black) << "the transparent colour";
    for (const TCell& cell : Cells) {
        int inside = 0;
        for (int y = 0; y < caption.Height; ++y)
            for (int x = 0; x < caption.Width; ++x) {
                if (caption.Pixel(x, y) != cell.ink)
                    continue;
                const bool in = x >= cell.x0 && x <= cell.x1 && y >= cell.y0 && y <= cell.y1;
                EXPECT_TRUE(in) << Name(cell.ink) << " at " << x << "," << y;
                inside += in;
            }
        EXPECT_GT(inside, 100) << Name(cell.ink) << " letters a word";
        // Each word reaches the top and the bottom row of its cell.
        for (int y : {cell.y0, cell.y1}) {
            bool inked = false;
            for (int x = cell.x0; x <= cell.x1; ++x)
                inked = inked || caption.Pixel(x, y) == cell.ink;
            EXPECT_TRUE(inked) << Name(cell.ink) << " on row " << y;
        }
    }
    for (int y = 1; y < caption.Height - 1; ++y)
        for (int x = 0; x < caption.Width; ++x)
            EXPECT_NE(caption.Pixel(x, y), Black) << x << "," << y;
    // Between the letters, face grey.
    for (int y = 4; y <= 15; ++y)
        for (int x = 8; x <= 105; ++x) {
            const TColour c = caption.Pixel(x, y);
            EXPECT_TRUE(c == FaceGrey || c == LetteringRed || c == LetteringBlue) << x << "," << y;
        }
}

// Three parallel white diagonals rising to the right, each with a ridge-grey shadow on its
// lower right, all within rows 13..23.
TEST(SkinPictures, GrowBoxCarriesThreeGripRidges)
{
    const TPicture resize = imgResize();
    std::set<int> diagonals;
    for (int y = 11; y <= 27; ++y)
        for (int x = 2; x <= 18; ++x) {
            const TColour c = resize.Pixel(x, y);
            if (c != White && c != RidgeGrey)
                continue;
            EXPECT_TRUE(y >= 13 && y <= 23) << x << "," << y;
            if (c == White) {
                diagonals.insert(x + y);
                EXPECT_TRUE(resize.Pixel(x + 1, y) == RidgeGrey || resize.Pixel(x, y + 1) == RidgeGrey)
                    << "shadow of " << x << "," << y;
            }
        }
    EXPECT_EQ(diagonals.size(), 3u);
}

// Below the page's diagonal, the turned corner: only the two diagonal greys, both used.
TEST(SkinPictures, PageCornerIsShadedBelowTheDiagonal)
{
    const TPicture page = imgPage();
    std::set<int> greys;
    for (int y = 4; y <= 23; ++y)
        for (int x = 0; x < y - 3; ++x) {
            const TColour c = page.Pixel(x, y);
            EXPECT_TRUE(c == DiagonalGrey128 || c == DiagonalGrey144) << x << "," << y << " " << Name(c);
            greys.insert(c.R);
        }
    EXPECT_EQ(greys.size(), 2u);
}

uint32_t Le(const std::string& bytes, std::size_t at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes.at(at + static_cast<std::size_t>(i)));
    return value;
}

TEST(EncodeBmp, WritesTheHeaders)
{
    const TPicture shade = imgShade(); // 19 pixels wide: 57 bytes a row, padded to 60
    const std::string bmp = EncodeBmp(shade);
    constexpr uint32_t Stride = 60, Offset = 54;
    ASSERT_EQ(bmp.size(), Offset + Stride * 22);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    struct TField {
        const char* name;
        std::size_t at;
        int size;
        uint32_t value;
    };
    const TField Fields[] = {
        {"file size", 2, 4, Offset + Stride * 22},
        {"reserved", 6, 4, 0},
        {"pixel offset", 10, 4, Offset},
        {"info header size", 14, 4, 40},
        {"width", 18, 4, 19},
        {"height, positive for bottom-up rows", 22, 4, 22},
        {"planes", 26, 2, 1},
        {"bits per pixel", 28, 2, 24},
        {"compression BI_RGB", 30, 4, 0},
        {"image size", 34, 4, Stride * 22},
        {"colours used", 46, 4, 0},
        {"important colours", 50, 4, 0},
    };
    for (const TField& f : Fields)
        EXPECT_EQ(Le(bmp, f.at, f.size), f.value) << f.name;
}

TEST(EncodeBmp, RowsAreBottomUpBgrAndPadded)
{
    TPicture picture(2, 2, Black);
    picture.SetPixel(0, 0, {1, 2, 3});
    picture.SetPixel(1, 0, {4, 5, 6});
    picture.SetPixel(0, 1, {7, 8, 9});
    picture.SetPixel(1, 1, {10, 11, 12});
    const std::string bmp = EncodeBmp(picture);
    EXPECT_EQ(bmp.substr(54), std::string("\x09\x08\x07\x0c\x0b\x0a\0\0"
                                          "\x03\x02\x01\x06\x05\x04\0\0",
                                          16));
}

TEST(EncodeBmp, DecodesToThePicture)
{
    const TPicture shade = imgShade();
    const std::string bmp = EncodeBmp(shade);
    const auto width = static_cast<int>(Le(bmp, 18, 4));
    const auto height = static_cast<int>(Le(bmp, 22, 4));
    const std::size_t offset = Le(bmp, 10, 4);
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    ASSERT_EQ(width, shade.Width);
    ASSERT_EQ(height, shade.Height);
    TPicture decoded(width, height, Black);
    for (int y = 0; y < height; ++y) {
        const std::size_t row = offset + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const std::size_t at = row + static_cast<std::size_t>(x) * 3;
            decoded.SetPixel(x, y,
                             {static_cast<uint8_t>(bmp[at + 2]), static_cast<uint8_t>(bmp[at + 1]),
                              static_cast<uint8_t>(bmp[at])});
        }
        for (std::size_t pad = row + static_cast<std::size_t>(width) * 3; pad < row + stride; ++pad)
            EXPECT_EQ(bmp[pad], '\0') << "padding of row " << y;
    }
    EXPECT_EQ(decoded.Pixels, shade.Pixels);
}

} // namespace
