#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The pictures of the window's frame, drawn pixel by pixel in code.
//
// This is the one place that says what the frame looks like. The build writes every picture
// as a BMP file (skingen) and compiles those files into the program as Qt resources, so the
// app loads ":/skin/<file name>" and the tests read the same pixels from here, without Qt.

namespace Skin {

struct TColour {
    uint8_t R{};
    uint8_t G{};
    uint8_t B{};

    friend constexpr bool operator==(TColour, TColour) = default;
};

// The palette. Every pixel of every picture is one of these.
inline constexpr TColour Black{0, 0, 0};
inline constexpr TColour White{255, 255, 255};
inline constexpr TColour FaceGrey{204, 204, 204};
inline constexpr TColour ShadowGrey{153, 153, 153};
inline constexpr TColour OutlineGrey{136, 136, 136};
inline constexpr TColour RidgeGrey{119, 119, 119};
inline constexpr TColour BoxDark{34, 34, 34};
inline constexpr TColour BoxShade170{170, 170, 170};
inline constexpr TColour BoxShade187{187, 187, 187};
inline constexpr TColour BoxShade221{221, 221, 221};
inline constexpr TColour BoxShade238{238, 238, 238};
inline constexpr TColour DiagonalGrey128{128, 128, 128};
inline constexpr TColour DiagonalGrey144{144, 144, 144};
inline constexpr TColour LetteringRed{150, 0, 49};
inline constexpr TColour LetteringBlue{0, 98, 150};

/// A picture of 24-bit RGB pixels.
struct TPicture {
    int Width{};
    int Height{};
    /// R, G, B of each pixel, rows from top to bottom, each row from left to right.
    std::vector<uint8_t> Pixels;

    /// A Width x Height picture of one colour.
    TPicture(int width, int height, TColour fill);

    /// The colour at column x, row y (0, 0 is the top left); both must lie inside.
    TColour Pixel(int x, int y) const;
    /// Sets the pixel at column x, row y; both must lie inside.
    void SetPixel(int x, int y, TColour colour);
    /// Fills the rectangle of columns x0..x1 and rows y0..y1, both ends inclusive.
    void Fill(int x0, int y0, int x1, int y1, TColour colour);
};

/// The title strip, 1 x 22, stretched across the title area: the frame's top profile and its ridges.
TPicture imgTitle();
/// The caption, 116 x 22: the program's name over the title strip; black (its bottom-left pixel)
/// is transparent.
TPicture imgCaption();
/// The close box at the left of the title bar, 22 x 22.
TPicture imgClose();
/// The shade box at the right of the title bar, 19 x 22.
TPicture imgShade();
/// The zoom box left of the shade box, 20 x 22.
TPicture imgMaxMin();
/// A side strip, 6 x 1, stretched down the window; the left and the right strip both show it.
TPicture imgLeft();
/// The bottom strip, 1 x 6, stretched along the bottom.
TPicture imgBottom();
/// The footer's bottom-left corner, 6 x 30.
TPicture imgFootLeft();
/// The grow box at the bottom right, 21 x 30.
TPicture imgResize();
/// The page-corner icon, 24 x 30, of which the top 24 rows show.
TPicture imgPage();
/// The about image, 20 x 24: a miniature window.
TPicture imgAbout();
/// The application's icon, 32 x 32.
TPicture MainIcon();

/// A picture and the name of the resource file that holds it.
struct TSkinPicture {
    std::string_view FileName;
    TPicture (*Draw)();
};

/// Every picture the program loads, each once.
std::span<const TSkinPicture> SkinPictures();

/// `picture` as a 24-bit uncompressed BMP file (bottom-up rows, BGR, each row padded to 4 bytes).
std::string EncodeBmp(const TPicture& picture);

} // namespace Skin
