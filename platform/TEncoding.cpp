#include "TEncoding.h"

#include "Utf8.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr uint64_t HighBits = 0x8080808080808080ull;

// The bytes a UTF-8 sequence that starts with `lead` takes; 0 for a byte that starts none.
size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

class TUtf8Check final : public TEncoding::TCheck {
public:
    void Feed(std::string_view piece) override
    {
        size_t at = 0;
        if (m_valid && !m_carry.empty())
            at = Complete(piece);
        while (m_valid && (at = SkipAscii(piece, at)) < piece.size()) {
            at = SkipThreeByteRun(piece, at);
            if (at == piece.size() || static_cast<unsigned char>(piece[at]) < 0x80)
                continue;
            const auto* p = reinterpret_cast<const unsigned char*>(piece.data()) + at;
            const size_t left = piece.size() - at;
            const TUtf8Char c = DecodeUtf8(p, left);
            if (c.Length) {
                at += c.Length;
                continue;
            }
            // A sequence the piece cuts off is finished by the next one.
            const size_t length = SequenceLength(p[0]);
            if (length > left && Continues(p + 1, left - 1)) {
                m_carry.assign(piece.substr(at));
                return;
            }
            m_valid = false;
        }
    }
    bool ValidSoFar() const override { return m_valid; }
    bool Valid() const override { return m_valid && m_carry.empty(); }

private:
    // Past the run of three-byte sequences at `at` that need no full decode (all of CJK and
    // kana: a lead byte other than 0xE0 and 0xED, whose second bytes have limits of their
    // own, and two continuation bytes); Japanese text is made of such runs.
    static size_t SkipThreeByteRun(std::string_view piece, size_t at)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
        for (; at + 3 <= piece.size(); at += 3) {
            const unsigned char b0 = p[at];
            if ((b0 & 0xF0u) != 0xE0u || b0 == 0xE0u || b0 == 0xEDu ||
                ((p[at + 1] & 0xC0u) | ((p[at + 2] & 0xC0u) >> 2)) != 0xA0u)
                break;
        }
        return at;
    }
    static bool Continues(const unsigned char* p, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if ((p[i] & 0xC0u) != 0x80u)
                return false;
        return true;
    }
    // Finishes the sequence the last piece cut off; where the piece goes on after it.
    size_t Complete(std::string_view piece)
    {
        const size_t length = SequenceLength(static_cast<unsigned char>(m_carry[0]));
        const size_t taken = std::min(length - m_carry.size(), piece.size());
        m_carry.append(piece.substr(0, taken));
        if (m_carry.size() < length) {
            m_valid =
                Continues(reinterpret_cast<const unsigned char*>(m_carry.data()) + 1, m_carry.size() - 1);
            return piece.size();
        }
        m_valid = DecodeUtf8(reinterpret_cast<const unsigned char*>(m_carry.data()), m_carry.size()).Length ==
                  length;
        m_carry.clear();
        return taken;
    }

    std::string m_carry; // the start of a sequence cut off by the end of a piece
    bool m_valid = true;
};

class TUtf8Encoding final : public TEncoding {
public:
    std::string_view Name() const override { return "UTF-8"; }
    bool IsUtf8() const override { return true; }
    // The program holds characters as UTF-8, stray bytes as themselves: both ways the bytes
    // are the text.
    void Decode(std::string_view bytes, std::string& text) const override { text.append(bytes); }
    bool Encode(std::string_view text, std::string& bytes) const override
    {
        bytes.append(text);
        return true;
    }
    std::unique_ptr<TCheck> NewCheck() const override { return std::make_unique<TUtf8Check>(); }
};

} // namespace

size_t SkipAscii(std::string_view text, size_t at)
{
    const char* p = text.data();
    for (; at + sizeof(uint64_t) <= text.size(); at += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, p + at, sizeof word);
        if (word & HighBits)
            break;
    }
    while (at < text.size() && static_cast<unsigned char>(p[at]) < 0x80)
        ++at;
    return at;
}

const TEncoding& Utf8Encoding()
{
    static const TUtf8Encoding encoding;
    return encoding;
}
