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

/// True when, once the units of `text` from `start` to `end` are replaced by `inserted`, a
/// run of more than UnbrokenRunLimit characters reaches the place of that edit (lies in
/// `inserted`, or runs into it from either side). An edit can make such a run only there, so
/// this tells what an edit about to be made does to a text without one, reading no farther
/// than UnbrokenRunLimit + 1 units from it.
bool HasUnbrokenRunAtEdit(std::u16string_view text, size_t start, size_t end, std::u16string_view inserted);
