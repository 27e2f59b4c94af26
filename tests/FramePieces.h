#pragma once

// Where every piece of the main window's frame lies in a window of any size, for the tests
// of both systems' programs: the frame is the same, pixel for pixel, on both.
struct TFramePiece {
    const char* Name;
    // Left, top, right and bottom as offsets: a non-negative value counts from the left or
    // top edge, a negative one from W or H (so -1 is the last column or row).
    int X0, Y0, X1, Y1;
};

inline constexpr TFramePiece FramePieces[] = {
    {"pnlHeader", 0, 0, -1, 21},     {"imgClose", 0, 0, 21, 21},      {"imgMaxMin", -39, 0, -20, 21},
    {"imgShade", -19, 0, -1, 21},    {"imgTitle", 22, 0, -40, 21},    {"imgCaption", 22, 0, -40, 21},
    {"imgLeft", 0, 22, 5, -31},      {"imgRight", -6, 22, -1, -31},   {"pnlMemo", 6, 22, -7, -31},
    {"memBody", 11, 27, -12, -36},   {"pnlFooter", 0, -30, -1, -1},   {"imgFootLeft", 0, -30, 5, -1},
    {"imgResize", -21, -30, -1, -1}, {"imgBottom", 6, -6, -22, -1},   {"imgPage", 6, -30, 29, -7},
    {"lblPage", 30, -30, -42, -7},   {"imgAbout", -41, -30, -22, -7},
};
