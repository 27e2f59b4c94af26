#include "TextCodec.h"

#include "SysUtils.h"

namespace {

constexpr char16_t EscapeBase = 0xDC00;
constexpr char32_t MaxCodePoint = 0x10FFFF;

// Length of the valid UTF-8 sequence at `p` (1 to 4), or 0 when it is not valid there.
size_t ValidSequence(const unsigned char* p, size_t left, char32_t& cp)
{
    const unsigned char b0 = p[0];
    size_t length;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, cp = b0 & 0x1Fu, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, cp = b0 & 0x0Fu, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, cp = b0 & 0x07u, min = 0x10000;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0u) != 0x80u)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3Fu);
    }
    if (cp < min || cp > MaxCodePoint || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// Characters the editor would not keep as they are (a paragraph separator becomes a line
// break; the frame markers belong to the document's structure). Their bytes are escaped
// one by one instead, so they come back unchanged.
bool EditorWouldChange(char32_t cp)
{
    return cp == 0x2029 || cp == 0xFDD0 || cp == 0xFDD1;
}

} // namespace

QString BytesToText(std::string_view bytes, bool lineEnds)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    size_t i = 0;
    while (i < size) {
        // Plain ASCII runs are the common case; copy them without decoding.
        const size_t start = i;
        while (i < size && p[i] < 0x80 && !(lineEnds && p[i] == '\r'))
            ++i;
        if (i > start)
            text.append(QLatin1StringView(bytes.data() + start, static_cast<qsizetype>(i - start)));
        if (i >= size)
            break;
        if (p[i] == '\r') {
            text.append(u'\n');
            i += (i + 1 < size && p[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        char32_t cp = 0;
        const size_t length = ValidSequence(p + i, size - i, cp);
        if (length == 0 || EditorWouldChange(cp)) {
            const size_t raw = length == 0 ? 1 : length;
            for (size_t k = 0; k < raw; ++k)
                text.append(QChar(static_cast<char16_t>(EscapeBase + p[i + k])));
            i += raw;
            continue;
        }
        if (cp >= 0x10000) {
            text.append(QChar(QChar::highSurrogate(cp)));
            text.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            text.append(QChar(static_cast<char16_t>(cp)));
        }
        i += length;
    }
    return text;
}

std::string TextToBytes(QStringView text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    const qsizetype size = text.size();
    const char16_t* data = text.utf16();
    for (qsizetype i = 0; i < size; ++i) {
        // Runs of ASCII, the common case, are copied in one go.
        qsizetype run = i;
        while (run < size && data[run] < 0x80)
            ++run;
        if (run > i) {
            const size_t at = out.size();
            out.resize(at + static_cast<size_t>(run - i));
            for (qsizetype k = i; k < run; ++k)
                out[at + static_cast<size_t>(k - i)] = static_cast<char>(data[k]);
            i = run - 1;
            continue;
        }
        const char16_t c = data[i];
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            AppendUtf8(QChar::surrogateToUcs4(c, text[i + 1].unicode()), out);
            ++i;
        } else if (c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF) {
            out += static_cast<char>(c - EscapeBase);
        } else if (QChar::isSurrogate(c)) {
            AppendUtf8(0xFFFD, out); // a stray surrogate typed or pasted in
        } else {
            AppendUtf8(c, out);
        }
    }
    return out;
}
