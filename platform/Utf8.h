#pragma once

#include <cstddef>

// The program's one UTF-8 decoder. Pages, find and the editor's codec all read UTF-8 through
// it, so they agree on what is a character and what is a stray byte.

/// One character read from UTF-8: its code point and the bytes it takes; Length 0 when the
/// bytes are no valid UTF-8 there (a stray or cut-off byte, an over-long form, a surrogate, a
/// code point past U+10FFFF).
struct TUtf8Char {
    char32_t Value = 0;
    size_t Length = 0;
};

inline constexpr char32_t MaxCodePoint = 0x10FFFF;

/// The character that starts at p[0], of the `left` bytes there (at least one).
inline TUtf8Char DecodeUtf8(const unsigned char* p, size_t left)
{
    const unsigned char b0 = p[0];
    size_t length;
    char32_t cp;
    char32_t min;
    if (b0 < 0x80)
        return {b0, 1};
    if (b0 >= 0xC2 && b0 <= 0xDF)
        length = 2, cp = b0 & 0x1Fu, min = 0x80;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
        length = 3, cp = b0 & 0x0Fu, min = 0x800;
    else if (b0 >= 0xF0 && b0 <= 0xF4)
        length = 4, cp = b0 & 0x07u, min = 0x10000;
    else
        return {};
    if (left < length)
        return {};
    for (size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0u) != 0x80u)
            return {};
        cp = (cp << 6) | (p[i] & 0x3Fu);
    }
    if (cp < min || cp > MaxCodePoint || (cp >= 0xD800 && cp <= 0xDFFF))
        return {};
    return {cp, length};
}
