#pragma once

#include <string>
#include <string_view>

// Pages are bytes; the editors of every window system hold UTF-16. Valid UTF-8 decodes as
// usual. Every byte that is not part of valid UTF-8 decodes to the lone surrogate U+DC00 +
// byte, which valid UTF-8 can never produce, and encodes back to that byte: a round trip
// through an editor that keeps lone surrogates gives back exactly the bytes that went in.

/// The first of the stand-ins: U+DC00 + byte stands for the byte.
constexpr char16_t ByteStandInBase = 0xDC00;

/// Decodes `bytes`; each CR LF (and each lone CR or LF) becomes one "\n" when `lineEnds`.
std::u16string BytesToUtf16(std::string_view bytes, bool lineEnds = false);

/// Encodes `text` back to bytes; the stand-ins come back as the bytes they stand for, any
/// other lone surrogate (typed or pasted in) as U+FFFD.
std::string Utf16ToBytes(std::u16string_view text);
