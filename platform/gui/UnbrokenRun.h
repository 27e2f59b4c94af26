#pragma once

#include <cstddef>
#include <string_view>

// Word wrap lays out a line with no place to break in time that grows with the square of its
// length (a pasted hex dump or base64 block of a megabyte takes minutes, and again after
// every key). The editors of both window systems wrap such a page otherwise; this says which
// pages those are.

/// Longer runs cost a word-boundary layout more than a few milliseconds per layout.
constexpr size_t UnbrokenRunLimit = 4096;

/// True when `text` holds more than UnbrokenRunLimit characters in a row with no place for
/// word wrap to break (no white space, no CJK character).
bool HasUnbrokenRun(std::u16string_view text);
