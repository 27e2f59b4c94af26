#include "TextCodec.h"

#include "SysUtils.h"
#include "Utf8.h"

namespace {

constexpr char16_t EscapeBase = 0xDC00;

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
        const TUtf8Char c = DecodeUtf8(p + i, size - i);
        const char32_t cp = c.Value;
        const size_t length = c.Length;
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
