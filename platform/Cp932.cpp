#include "Cp932Table.h"
#include "SysUtils.h"
#include "TEncoding.h"
#include "Utf8.h"

#include <array>
#include <bitset>
#include <cstring>
#include <memory>

// Code page 932 as Windows defines it: ASCII, the half-width katakana as single bytes, and
// pairs of a lead byte and a second byte (never below 0x40, so never a line end, a NUL or the
// page file's separator byte) for JIS X 0208, the NEC row 13, the IBM extensions in both their
// places and the user-defined area (as private-use characters). A sign that two pairs stand
// for is written in the form Windows writes: JIS X 0208 before the NEC row 13, that before
// the IBM extensions, those before the NEC-selected copies of them.

namespace {

constexpr unsigned char KanaFirst = 0xA1;
constexpr unsigned char KanaLast = 0xDF;
constexpr char32_t KanaFirstChar = 0xFF61;
constexpr char32_t KanaLastChar = KanaFirstChar + (KanaLast - KanaFirst);

// The row of the decode table for lead byte `b`; -1 when `b` leads no pair.
int LeadRow(unsigned char b)
{
    if (b >= 0x81 && b <= 0x9F)
        return b - 0x81;
    if (b >= 0xE0 && b <= 0xFC)
        return b - 0xE0 + (0x9F - 0x81 + 1);
    return -1;
}

bool IsSingle(unsigned char b)
{
    return b < 0x80 || (b >= KanaFirst && b <= KanaLast);
}

// The bytes written for each character of the basic plane (0: none), made from the table's
// list of forms when a page is first written in the code page. On the heap, so that the
// compiler cannot make it a constant of 128 KiB in the program that every start maps.
const std::array<uint16_t, 0x10000>& EncodeTable()
{
    static const std::unique_ptr<const std::array<uint16_t, 0x10000>> table = [] {
        auto t = std::make_unique<std::array<uint16_t, 0x10000>>();
        for (const cp932::TForm& form : cp932::Encode)
            (*t)[form.Char] = form.Bytes;
        for (char32_t c = KanaFirstChar; c <= KanaLastChar; ++c)
            (*t)[c] = static_cast<uint16_t>(KanaFirst + (c - KanaFirstChar));
        return t;
    }();
    return *table;
}

// What a byte is where a character starts: a lead byte's row, a single byte, or none.
constexpr int8_t SingleByte = -1;
constexpr int8_t NoCharacter = -2;

const std::array<int8_t, 256>& ByteKinds()
{
    static const std::array<int8_t, 256> kinds = [] {
        std::array<int8_t, 256> k{};
        for (int b = 0; b < 256; ++b) {
            const int row = LeadRow(static_cast<unsigned char>(b));
            k[static_cast<size_t>(b)] = row >= 0                                  ? static_cast<int8_t>(row)
                                        : IsSingle(static_cast<unsigned char>(b)) ? SingleByte
                                                                                  : NoCharacter;
        }
        return k;
    }();
    return kinds;
}

// The pairs that stand for a character, a bit per lead row and second byte: small enough to
// stay in the processor's nearest cache while a file is checked.
const std::bitset<cp932::LeadCount * 256>& Pairs()
{
    static const std::bitset<cp932::LeadCount* 256> pairs = [] {
        std::bitset<cp932::LeadCount * 256> bits;
        for (size_t row = 0; row < cp932::LeadCount; ++row)
            for (size_t trail = 0; trail < 256; ++trail)
                bits[row * 256 + trail] = cp932::Decode[row][trail] != 0;
        return bits;
    }();
    return pairs;
}

class TCp932Check final : public TEncoding::TCheck {
public:
    void Feed(std::string_view piece) override
    {
        const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
        const size_t size = piece.size();
        const std::array<int8_t, 256>& kinds = ByteKinds();
        const std::bitset<cp932::LeadCount* 256>& pairs = Pairs();
        size_t i = 0;
        if (m_valid && m_lead >= 0 && size > 0) {
            m_valid = pairs[static_cast<size_t>(m_lead) * 256 + p[0]];
            m_lead = -1;
            i = 1;
        }
        while (m_valid && i < size) {
            const unsigned char b = p[i];
            if (b < 0x80) {
                i = SkipAscii(piece, i);
                continue;
            }
            const int8_t kind = kinds[b];
            if (kind == SingleByte) {
                ++i;
            } else if (kind == NoCharacter) {
                m_valid = false;
            } else if (i + 1 == size) {
                m_lead = kind; // the piece ends between the pair's two bytes
                ++i;
            } else {
                m_valid = pairs[static_cast<size_t>(kind) * 256 + p[i + 1]];
                i += 2;
            }
        }
    }
    bool ValidSoFar() const override { return m_valid; }
    bool Valid() const override { return m_valid && m_lead < 0; }

private:
    int m_lead = -1; // the row of a lead byte that ended the last piece
    bool m_valid = true;
};

class TCp932Encoding final : public TEncoding {
public:
    std::string_view Name() const override { return "CP932"; }
    bool IsUtf8() const override { return false; }

    void Decode(std::string_view bytes, std::string& text) const override
    {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const size_t size = bytes.size();
        text.reserve(text.size() + size + size / 2);
        for (size_t i = 0; i < size;) {
            const size_t start = i;
            i = SkipAscii(bytes, i);
            text.append(bytes.substr(start, i - start));
            if (i == size)
                break;
            const unsigned char b = p[i];
            if (b >= KanaFirst && b <= KanaLast) {
                AppendUtf8(KanaFirstChar + (b - KanaFirst), text);
                ++i;
                continue;
            }
            const int row = LeadRow(b);
            const char16_t c = row >= 0 && i + 1 < size ? cp932::Decode[row][p[i + 1]] : 0;
            if (c == 0) {
                text += static_cast<char>(b); // stands for no character: kept as it is
                ++i;
                continue;
            }
            AppendUtf8(c, text);
            i += 2;
        }
    }

    bool Encode(std::string_view text, std::string& bytes) const override
    {
        const std::array<uint16_t, 0x10000>& table = EncodeTable();
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        const size_t size = text.size();
        bytes.reserve(bytes.size() + size);
        for (size_t i = 0; i < size;) {
            const size_t start = i;
            i = SkipAscii(text, i);
            bytes.append(text.substr(start, i - start));
            if (i == size)
                break;
            const TUtf8Char c = DecodeUtf8(p + i, size - i);
            const uint16_t form = c.Length && c.Value < table.size() ? table[c.Value] : 0;
            if (form == 0)
                return false;
            if (form > 0xFF)
                bytes += static_cast<char>(form >> 8);
            bytes += static_cast<char>(form & 0xFF);
            i += c.Length;
        }
        return true;
    }

    std::unique_ptr<TCheck> NewCheck() const override { return std::make_unique<TCp932Check>(); }
};

} // namespace

const TEncoding& Cp932Encoding()
{
    static const TCp932Encoding encoding;
    return encoding;
}
