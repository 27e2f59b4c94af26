#include "Utf16Text.h"

#include "SysUtils.h"
#include "Utf8.h"

namespace {

constexpr char16_t EscapeBase = ByteStandInBase;

// Characters an editor would not keep as they are (a paragraph separator becomes a line
// break; the frame markers belong to a document's structure). Their bytes are escaped one by
// one instead, so they come back unchanged.
bool EditorWouldChange(char32_t cp)
{
    return cp == 0x2029 || cp == 0xFDD0 || cp == 0xFDD1;
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::u16string BytesToUtf16(std::string_view bytes, bool lineEnds)
{
    std::u16string text;
    text.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    size_t i = 0;
    while (i < size) {
        // Plain ASCII runs are the common case; copy them in one go, without decoding.
        const size_t start = i;
        while (i < size && p[i] < 0x80 && !(lineEnds && p[i] == '\r'))
            ++i;
        if (i > start) {
            const size_t at = text.size();
            text.resize(at + (i - start));
            for (size_t k = start; k < i; ++k)
                text[at + (k - start)] = static_cast<char16_t>(p[k]);
        }
        if (i >= size)
            break;
        if (p[i] == '\r') {
            text += u'\n';
            i += (i + 1 < size && p[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        const TUtf8Char c = DecodeUtf8(p + i, size - i);
        const char32_t cp = c.Value;
        const size_t length = c.Length;
        if (length == 0 || EditorWouldChange(cp)) {
            const size_t raw = length == 0 ? 1 : length;
            for (size_t k = 0; k < raw; ++k)
                text += static_cast<char16_t>(EscapeBase + p[i + k]);
            i += raw;
            continue;
        }
        if (cp >= 0x10000) {
            text += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            text += static_cast<char16_t>(cp);
        }
        i += length;
    }
    return text;
}

std::string Utf16ToBytes(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    const size_t size = text.size();
    for (size_t i = 0; i < size; ++i) {
        // Runs of ASCII, the common case, are copied in one go.
        size_t run = i;
        while (run < size && text[run] < 0x80)
            ++run;
        if (run > i) {
            const size_t at = out.size();
            out.resize(at + (run - i));
            for (size_t k = i; k < run; ++k)
                out[at + (k - i)] = static_cast<char>(text[k]);
            i = run - 1;
            continue;
        }
        const char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < size && IsLowSurrogate(text[i + 1])) {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                                (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            AppendUtf8(cp, out);
            ++i;
        } else if (c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF) {
            out += static_cast<char>(c - EscapeBase);
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            AppendUtf8(0xFFFD, out);
        } else {
            AppendUtf8(c, out);
        }
    }
    return out;
}
