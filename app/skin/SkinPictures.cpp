#include "SkinPictures.h"

#include <array>
#include <cassert>
#include <cstddef>

namespace Skin {

namespace {

// The frame's one profile, outside to inside on the left and the top, inside to outside on the
// right and the bottom: lit on its top and left, shaded on its bottom and right.
constexpr std::array<TColour, 6> FrameProfile{Black, White, FaceGrey, FaceGrey, ShadowGrey, Black};
constexpr int EdgeWidth = static_cast<int>(FrameProfile.size());

// The title bar, top to bottom: black, white, face grey, six ridges (a white row over a
// ridge-grey row) on rows 4..15, face grey, shadow grey on row 20, black on row 21.
constexpr int TitleHeight = 22;
constexpr int TitleLitRow = 1;
constexpr int TitleShadowRow = TitleHeight - 2;
constexpr int RidgeTop = 4;
constexpr int RidgeCount = 6;
constexpr int RidgeBottom = RidgeTop + 2 * RidgeCount - 1;

// The three boxes of the title bar are one 12 x 12 box, level with the ridges.
constexpr int BoxSize = 12;
constexpr int BoxTop = RidgeTop;

// The footer, as high as the grow box; its lower six rows are the bottom edge.
constexpr int FooterHeight = 30;
constexpr int BottomEdgeTop = FooterHeight - EdgeWidth;

constexpr std::size_t BytesPerPixel = 3;

void HLine(TPicture& p, int x0, int x1, int y, TColour c)
{
    p.Fill(x0, y, x1, y, c);
}
void VLine(TPicture& p, int x, int y0, int y1, TColour c)
{
    p.Fill(x, y0, x, y1, c);
}

// The ridges' white rows, or their ridge-grey rows, across columns x0..x1. The two are apart
// because the ridges' ends differ: where ridges start the white begins one column before the
// grey, where they stop the grey runs one column past the white, as on a groove lit from the
// top left.
void RidgeLights(TPicture& p, int x0, int x1)
{
    for (int y = RidgeTop; y <= RidgeBottom; y += 2)
        HLine(p, x0, x1, y, White);
}

void RidgeShadows(TPicture& p, int x0, int x1)
{
    for (int y = RidgeTop + 1; y <= RidgeBottom; y += 2)
        HLine(p, x0, x1, y, RidgeGrey);
}

// A title-bar piece without ridges: the top rows (black, white) and the bottom rows (shadow
// grey, black) of the title strip with face grey between.
TPicture PlainTitlePiece(int width)
{
    TPicture p(width, TitleHeight, FaceGrey);
    HLine(p, 0, width - 1, 0, Black);
    HLine(p, 0, width - 1, TitleLitRow, White);
    HLine(p, 0, width - 1, TitleShadowRow, ShadowGrey);
    HLine(p, 0, width - 1, TitleHeight - 1, Black);
    return p;
}

// The box of the title bar with its top-left corner at (x0, y0), 12 x 12: sunk into the bar
// (an outline-grey line on its top and left, a white one on its right and bottom) around a
// box-dark square, which holds a face shaded diagonally from shadow grey at the top left to
// white at the bottom right and edged on its right and bottom by outline grey.
void DrawBox(TPicture& p, int x0, int y0)
{
    constexpr int Last = BoxSize - 1;
    HLine(p, x0, x0 + Last, y0, OutlineGrey);
    VLine(p, x0, y0, y0 + Last, OutlineGrey);
    VLine(p, x0 + Last, y0 + 1, y0 + Last, White);
    HLine(p, x0 + 1, x0 + Last, y0 + Last, White);

    HLine(p, x0 + 1, x0 + Last - 1, y0 + 1, BoxDark);
    HLine(p, x0 + 1, x0 + Last - 1, y0 + Last - 1, BoxDark);
    VLine(p, x0 + 1, y0 + 1, y0 + Last - 1, BoxDark);
    VLine(p, x0 + Last - 1, y0 + 1, y0 + Last - 1, BoxDark);

    constexpr int FaceLast = Last - 2;
    VLine(p, x0 + FaceLast, y0 + 2, y0 + FaceLast, OutlineGrey);
    HLine(p, x0 + 2, x0 + FaceLast, y0 + FaceLast, OutlineGrey);

    // Diagonals 0 (top left) to 12 (bottom right) of the 7 x 7 face, in six even bands.
    constexpr std::array<TColour, 6> Shading{ShadowGrey,  BoxShade170, BoxShade187,
                                             BoxShade221, BoxShade238, White};
    constexpr int FaceSide = FaceLast - 2;
    constexpr int Diagonals = 2 * FaceSide - 1;
    for (int dy = 0; dy < FaceSide; ++dy)
        for (int dx = 0; dx < FaceSide; ++dx) {
            const auto band =
                static_cast<std::size_t>((dx + dy) * static_cast<int>(Shading.size()) / Diagonals);
            p.SetPixel(x0 + 2 + dx, y0 + 2 + dy, Shading[band]);
        }
}

// Pixel lettering. A glyph is rows of equal width, '#' for ink; the glyphs of a word share
// their rows and stand LetterGap columns apart.
constexpr int LetterGap = 2;

template <std::size_t Rows>
using TGlyph = std::array<std::string_view, Rows>;

template <std::size_t Rows, std::size_t Count>
void DrawWord(TPicture& p, int left, int top, const std::array<TGlyph<Rows>, Count>& glyphs, TColour ink)
{
    int x = left;
    for (const TGlyph<Rows>& glyph : glyphs) {
        for (std::size_t row = 0; row < Rows; ++row)
            for (std::size_t col = 0; col < glyph[row].size(); ++col)
                if (glyph[row][col] == '#')
                    p.SetPixel(x + static_cast<int>(col), top + static_cast<int>(row), ink);
        x += static_cast<int>(glyph[0].size()) + LetterGap;
    }
}

// "Page" on rows 6..15: an 8-row capital and a 6-row x-height on row 13, the g's tail below.
constexpr int PageLeft = 14;
constexpr int PageTop = 6;
constexpr std::array<TGlyph<10>, 4> PageGlyphs{{
    {"#######..", "##....##.", "##.....##", "##.....##", "##....##.", "#######..", "##.......", "##.......",
     ".........", "........."},
    {"........", "........", ".######.", "......##", ".#######", "##....##", "##....##", ".#######",
     "........", "........"},
    {"........", "........", ".#######", "##....##", "##....##", "##....##", "##....##", ".#######",
     "......##", ".######."},
    {"........", "........", ".######.", "##....##", "########", "##......", "##....##", ".######.",
     "........", "........"},
}};

// "Memo" on rows 4..15: a 12-row capital and an 8-row x-height, larger than "Page".
constexpr int MemoLeft = 55;
constexpr int MemoTop = 4;
constexpr std::array<TGlyph<12>, 4> MemoGlyphs{{
    {"##........##", "###......###", "####....####", "##.##..##.##", "##..####..##", "##...##...##",
     "##........##", "##........##", "##........##", "##........##", "##........##", "##........##"},
    {"........", "........", "........", "........", "..####..", ".##..##.", "##....##", "########",
     "##......", "##......", ".##..##.", "..####.."},
    {"............", "............", "............", "............", "##.###.###..", "###..###..##",
     "##...##...##", "##...##...##", "##...##...##", "##...##...##", "##...##...##", "##...##...##"},
    {"........", "........", "........", "........", "..####..", ".##..##.", "##....##", "##....##",
     "##....##", "##....##", ".##..##.", "..####.."},
}};

} // namespace

TPicture::TPicture(int width, int height, TColour fill)
    : Width(width), Height(height), Pixels(static_cast<std::size_t>(width * height) * BytesPerPixel)
{
    Fill(0, 0, width - 1, height - 1, fill);
}

TColour TPicture::Pixel(int x, int y) const
{
    assert(x >= 0 && x < Width && y >= 0 && y < Height);
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) *
        BytesPerPixel;
    return {Pixels[i], Pixels[i + 1], Pixels[i + 2]};
}

void TPicture::SetPixel(int x, int y, TColour colour)
{
    assert(x >= 0 && x < Width && y >= 0 && y < Height);
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) *
        BytesPerPixel;
    Pixels[i] = colour.R;
    Pixels[i + 1] = colour.G;
    Pixels[i + 2] = colour.B;
}

void TPicture::Fill(int x0, int y0, int x1, int y1, TColour colour)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            SetPixel(x, y, colour);
}

TPicture imgTitle()
{
    TPicture p = PlainTitlePiece(1);
    RidgeLights(p, 0, 0);
    RidgeShadows(p, 0, 0);
    return p;
}

TPicture imgCaption()
{
    constexpr int Width = 116;
    TPicture p = PlainTitlePiece(Width);
    // Stubs that end the strip's ridges coming in from the left and start them again on the right.
    RidgeLights(p, 0, 0);
    RidgeShadows(p, 0, 1);
    RidgeLights(p, Width - 2, Width - 1);
    RidgeShadows(p, Width - 1, Width - 1);
    DrawWord(p, PageLeft, PageTop, PageGlyphs, LetteringRed);
    DrawWord(p, MemoLeft, MemoTop, MemoGlyphs, LetteringBlue);
    return p;
}

TPicture imgClose()
{
    constexpr int Width = 22;
    TPicture p = PlainTitlePiece(Width);
    // The window's top-left corner: the left edge's profile runs up into the title bar's.
    for (int x = 0; x < EdgeWidth - 2; ++x)
        VLine(p, x, 1, TitleHeight - 1, FrameProfile[static_cast<std::size_t>(x)]);
    HLine(p, 1, Width - 1, TitleLitRow, White);
    // The title's bottom rows turn down into the left edge's shadow and black columns.
    VLine(p, EdgeWidth - 2, TitleShadowRow, TitleHeight - 1, ShadowGrey);
    DrawBox(p, 4, BoxTop);
    RidgeLights(p, Width - 1, Width - 1);
    return p;
}

TPicture imgShade()
{
    constexpr int Width = 19;
    constexpr int EdgeLeft = Width - EdgeWidth; // where the right edge's profile starts below
    TPicture p = PlainTitlePiece(Width);
    VLine(p, Width - 2, TitleLitRow + 1, TitleHeight - 1, ShadowGrey);
    VLine(p, Width - 1, 0, TitleHeight - 1, Black);
    // Where the white top row meets the shadow column, neither: the bevel's corner.
    p.SetPixel(Width - 2, TitleLitRow, FaceGrey);
    // The title's bottom rows meet the right edge's profile: the black row runs into the
    // edge's inner black column, the shadow row stops above it.
    HLine(p, EdgeLeft + 1, Width - 3, TitleShadowRow, FaceGrey);
    for (int x = EdgeLeft + 1; x < Width - 2; ++x)
        p.SetPixel(x, TitleHeight - 1, FrameProfile[static_cast<std::size_t>(x - EdgeLeft)]);

    constexpr int BoxLeft = 2;
    DrawBox(p, BoxLeft, BoxTop);
    // The shade: two bars across the box.
    for (int y : {9, 11})
        HLine(p, BoxLeft + 1, BoxLeft + BoxSize - 2, y, BoxDark);
    return p;
}

TPicture imgMaxMin()
{
    constexpr int Width = 20;
    TPicture p = PlainTitlePiece(Width);
    RidgeShadows(p, 0, 0);
    DrawBox(p, 5, BoxTop);
    // A smaller window in the box's top-left part.
    VLine(p, 12, 6, 11, BoxDark);
    HLine(p, 6, 12, 11, BoxDark);
    return p;
}

TPicture imgLeft()
{
    TPicture p(EdgeWidth, 1, Black);
    for (int x = 0; x < EdgeWidth; ++x)
        p.SetPixel(x, 0, FrameProfile[static_cast<std::size_t>(x)]);
    return p;
}

TPicture imgBottom()
{
    TPicture p(1, EdgeWidth, Black);
    for (int y = 0; y < EdgeWidth; ++y)
        p.SetPixel(0, y, FrameProfile[static_cast<std::size_t>(y)]);
    return p;
}

TPicture imgFootLeft()
{
    TPicture p(EdgeWidth, FooterHeight, FaceGrey);
    for (int x = 0; x < EdgeWidth; ++x)
        VLine(p, x, 0, BottomEdgeTop, FrameProfile[static_cast<std::size_t>(x)]);
    // The bottom-left corner: the outer black and white columns run on down to the bottom
    // edge's shadow and black rows; the inner black column turns into the bottom edge's black
    // row (the picture's row BottomEdgeTop lies beside it), whose white row starts under it.
    VLine(p, 0, BottomEdgeTop + 1, FooterHeight - 1, Black);
    VLine(p, 1, BottomEdgeTop + 1, FooterHeight - 3, White);
    p.SetPixel(EdgeWidth - 1, BottomEdgeTop + 1, White);
    HLine(p, 2, EdgeWidth - 1, FooterHeight - 2, ShadowGrey);
    HLine(p, 0, EdgeWidth - 1, FooterHeight - 1, Black);
    return p;
}

TPicture imgResize()
{
    constexpr int Width = 21;
    constexpr int EdgeLeft = Width - EdgeWidth;
    constexpr int SquareTop = 9;
    TPicture p(Width, FooterHeight, White);
    for (int x = EdgeLeft; x < Width; ++x)
        VLine(p, x, 0, SquareTop, FrameProfile[static_cast<std::size_t>(x - EdgeLeft)]);

    // A raised square whose right and bottom sides are the frame's.
    HLine(p, 0, EdgeLeft, SquareTop, Black);
    p.Fill(1, SquareTop + 1, Width - 3, FooterHeight - 3, FaceGrey);
    VLine(p, 0, SquareTop, FooterHeight - 3, Black);
    HLine(p, 1, Width - 3, SquareTop + 1, White);
    VLine(p, 1, SquareTop + 1, FooterHeight - 3, White);
    VLine(p, Width - 2, SquareTop, FooterHeight - 2, ShadowGrey);
    VLine(p, Width - 1, SquareTop, FooterHeight - 1, Black);
    HLine(p, 0, Width - 2, FooterHeight - 2, ShadowGrey);
    HLine(p, 0, Width - 1, FooterHeight - 1, Black);

    // Three grip ridges in the 11 x 11 square of columns 4..14, rows 13..23: white lines on
    // the diagonals 10, 14 and 18 of that square (counted from its top left), each with its
    // ridge-grey shadow on the next diagonal, so they shorten towards the bottom-right corner.
    constexpr int GripLeft = 4;
    constexpr int GripTop = 13;
    constexpr int GripSide = 11;
    for (int v = 0; v < GripSide; ++v)
        for (int u = 0; u < GripSide; ++u) {
            const int d = u + v;
            if (d < GripSide - 1)
                continue;
            if ((d - (GripSide - 1)) % 4 == 0)
                p.SetPixel(GripLeft + u, GripTop + v, White);
            else if ((d - (GripSide - 1)) % 4 == 1)
                p.SetPixel(GripLeft + u, GripTop + v, RidgeGrey);
        }
    return p;
}

TPicture imgPage()
{
    constexpr int Width = 24;
    constexpr int Side = 21; // the square, columns 0..20, rows 3..23
    constexpr int Top = 3;
    TPicture p(Width, FooterHeight, White);
    HLine(p, 0, Side - 1, Top, Black);
    VLine(p, Side - 1, Top, Top + Side - 1, Black);
    // Below the diagonal the page's corner is turned up, showing its back: darker along the fold.
    for (int i = 0; i < Side; ++i) {
        const int y = Top + i;
        p.SetPixel(i, y, Black);
        if (i > 0) {
            HLine(p, 0, i - 1, y, DiagonalGrey144);
            p.SetPixel(i - 1, y, DiagonalGrey128);
        }
    }
    for (int y = 0; y < EdgeWidth; ++y)
        HLine(p, 0, Width - 1, BottomEdgeTop + y, FrameProfile[static_cast<std::size_t>(y)]);
    return p;
}

TPicture imgAbout()
{
    constexpr int Width = 20;
    constexpr int Height = 24;
    constexpr int Left = 5, Top = 7, Right = 14, Bottom = 16; // the miniature's black frame
    TPicture p(Width, Height, White);
    HLine(p, Left, Right + 2, Bottom + 2, OutlineGrey);
    VLine(p, Right + 2, Top, Bottom + 2, OutlineGrey);
    p.Fill(Left - 1, Top - 1, Right + 1, Bottom + 1, FaceGrey);
    p.Fill(Left, Top, Right, Bottom, Black);
    // The pane, white shading to grey 238 along its right and bottom.
    p.Fill(Left + 1, Top + 2, Right - 1, Bottom - 1, White);
    VLine(p, Right - 1, Top + 2, Bottom - 1, BoxShade238);
    HLine(p, Left + 1, Right - 1, Bottom - 1, BoxShade238);
    return p;
}

TPicture MainIcon()
{
    constexpr int Side = 32;
    constexpr int Last = Side - 1;
    TPicture p(Side, Side, FaceGrey);
    // The window's frame: black outside, lit top and left, shaded bottom and right.
    p.Fill(0, 0, Last, Last, Black);
    p.Fill(1, 1, Last - 1, Last - 1, FaceGrey);
    HLine(p, 1, Last - 2, 1, White);
    VLine(p, 1, 1, Last - 2, White);
    HLine(p, 2, Last - 1, Last - 1, ShadowGrey);
    VLine(p, Last - 1, 2, Last - 1, ShadowGrey);

    // The title bar: a close box and two ridges.
    constexpr int RidgeRow = 3;
    for (int y : {RidgeRow, RidgeRow + 2}) {
        HLine(p, 10, Last - 4, y, White);
        HLine(p, 11, Last - 3, y + 1, RidgeGrey);
    }
    constexpr int BoxX = 3, BoxY = 2, IconBox = 6;
    HLine(p, BoxX, BoxX + IconBox - 1, BoxY, OutlineGrey);
    VLine(p, BoxX, BoxY, BoxY + IconBox - 1, OutlineGrey);
    HLine(p, BoxX + 1, BoxX + IconBox - 1, BoxY + IconBox - 1, White);
    VLine(p, BoxX + IconBox - 1, BoxY + 1, BoxY + IconBox - 1, White);
    p.Fill(BoxX + 1, BoxY + 1, BoxX + IconBox - 2, BoxY + IconBox - 2, BoxDark);
    p.SetPixel(BoxX + 2, BoxY + 2, ShadowGrey);
    p.SetPixel(BoxX + 3, BoxY + 2, BoxShade187);
    p.SetPixel(BoxX + 2, BoxY + 3, BoxShade187);
    p.SetPixel(BoxX + 3, BoxY + 3, BoxShade238);

    // The editor's well, sunk into the frame: columns 4..27, rows 9..27 with its black border.
    constexpr int WellLeft = 4, WellTop = 9, WellRight = 27, WellBottom = 27;
    HLine(p, WellLeft - 1, WellRight, WellTop - 1, ShadowGrey);
    VLine(p, WellLeft - 1, WellTop - 1, WellBottom, ShadowGrey);
    HLine(p, WellLeft, WellRight + 1, WellBottom + 1, White);
    VLine(p, WellRight + 1, WellTop, WellBottom + 1, White);
    p.Fill(WellLeft, WellTop, WellRight, WellBottom, Black);
    p.Fill(WellLeft + 1, WellTop + 1, WellRight - 1, WellBottom - 1, White);

    // A page of text whose bottom-right corner is turned over.
    constexpr std::array<int, 7> LineEnds{23, 19, 24, 16, 22, 17, 12};
    for (std::size_t i = 0; i < LineEnds.size(); ++i)
        HLine(p, WellLeft + 3, LineEnds[i], WellTop + 3 + 2 * static_cast<int>(i), ShadowGrey);
    constexpr int Fold = 7;
    constexpr int CornerX = WellRight - 1, CornerY = WellBottom - 1;
    for (int y = CornerY - Fold; y <= CornerY; ++y)
        for (int x = CornerX - Fold; x <= CornerX; ++x) {
            const int d = (x - (CornerX - Fold)) + (y - (CornerY - Fold));
            if (d > Fold)
                p.SetPixel(x, y, FaceGrey);
            else if (d == Fold || x == CornerX - Fold || y == CornerY - Fold)
                p.SetPixel(x, y, Black);
            else
                p.SetPixel(x, y, d == Fold - 1 ? DiagonalGrey128 : DiagonalGrey144);
        }
    return p;
}

std::span<const TSkinPicture> SkinPictures()
{
    static constexpr std::array<TSkinPicture, 12> Pictures{{
        {"imgTitle.bmp", imgTitle},
        {"imgCaption.bmp", imgCaption},
        {"imgClose.bmp", imgClose},
        {"imgShade.bmp", imgShade},
        {"imgMaxMin.bmp", imgMaxMin},
        {"imgLeft.bmp", imgLeft},
        {"imgBottom.bmp", imgBottom},
        {"imgFootLeft.bmp", imgFootLeft},
        {"imgResize.bmp", imgResize},
        {"imgPage.bmp", imgPage},
        {"imgAbout.bmp", imgAbout},
        {"MainIcon.bmp", MainIcon},
    }};
    return Pictures;
}

namespace {

void PutLe(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

} // namespace

std::string EncodeBmp(const TPicture& picture)
{
    constexpr uint32_t FileHeaderSize = 14;
    constexpr uint32_t InfoHeaderSize = 40;
    constexpr uint32_t PixelsPerMetre = 3780; // 96 dots per inch, the pictures' resolution
    constexpr uint16_t BitsPerPixel = 24;
    const auto width = static_cast<uint32_t>(picture.Width);
    const auto height = static_cast<uint32_t>(picture.Height);
    const uint32_t stride = (width * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * height;
    const uint32_t offset = FileHeaderSize + InfoHeaderSize;

    std::string out;
    out.reserve(offset + imageSize);
    out += "BM";
    PutLe(out, offset + imageSize, 4);
    PutLe(out, 0, 4); // reserved
    PutLe(out, offset, 4);

    PutLe(out, InfoHeaderSize, 4);
    PutLe(out, width, 4);
    PutLe(out, height, 4); // positive: rows bottom-up
    PutLe(out, 1, 2);      // planes
    PutLe(out, BitsPerPixel, 2);
    PutLe(out, 0, 4); // BI_RGB
    PutLe(out, imageSize, 4);
    PutLe(out, PixelsPerMetre, 4);
    PutLe(out, PixelsPerMetre, 4);
    PutLe(out, 0, 4); // colours used
    PutLe(out, 0, 4); // important colours

    for (int y = picture.Height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.Width; ++x) {
            const TColour c = picture.Pixel(x, y);
            out.push_back(static_cast<char>(c.B));
            out.push_back(static_cast<char>(c.G));
            out.push_back(static_cast<char>(c.R));
        }
        out.append(stride - width * 3, '\0');
    }
    return out;
}

} // namespace Skin
