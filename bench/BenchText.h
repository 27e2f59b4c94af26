#pragma once

// Page text for the benchmarks: memo-like lines (ASCII words, Japanese phrases, some empty
// lines), each ended by CR LF, from a fixed seed so every run measures the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view SeparatorLine = "\x01\r\n";
constexpr size_t KiB = 1024;
constexpr size_t MiB = 1024 * KiB;

class TTextSource {
public:
    explicit TTextSource(uint64_t seed) : m_state(seed) {}

    /// Lines, each ended by CR LF, of exactly `bytes` bytes in all (the last line is cut to fit).
    std::string Page(size_t bytes)
    {
        std::string page;
        page.reserve(bytes);
        while (page.size() < bytes) {
            AppendLine(page);
            page += LineEnd;
        }
        if (page.size() > bytes) {
            // Cut to fit, never inside a line end or a UTF-8 sequence, and pad with spaces.
            page.resize(bytes - LineEnd.size());
            while (!page.empty() && (page.back() == '\r' || page.back() == '\n'))
                page.pop_back();
            DropPartialCharacter(page);
            page.append(bytes - LineEnd.size() - page.size(), ' ');
            page += LineEnd;
        }
        return page;
    }

    /// A page file of `pages` pages and `bytes` bytes in all, separator lines included.
    std::string PageFile(size_t bytes, size_t pages)
    {
        std::string file;
        file.reserve(bytes);
        const size_t perPage = bytes / pages;
        for (size_t i = 0; i < pages; ++i) {
            const size_t size = (i + 1 == pages ? bytes - file.size() : perPage) - SeparatorLine.size();
            file += Page(size);
            file += SeparatorLine;
        }
        return file;
    }

private:
    // Removes a UTF-8 sequence that the cut left incomplete at the end of `text`.
    static void DropPartialCharacter(std::string& text)
    {
        size_t lead = text.size();
        while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0u) == 0x80u)
            --lead;
        if (lead == 0 || static_cast<unsigned char>(text[lead - 1]) < 0xC0u)
            return;
        const auto b = static_cast<unsigned char>(text[lead - 1]);
        const size_t length = b >= 0xF0u ? 4 : b >= 0xE0u ? 3 : 2;
        if (text.size() - (lead - 1) < length)
            text.resize(lead - 1);
    }

    uint64_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }

    size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }

    void AppendLine(std::string& out)
    {
        // clang-format off
        static constexpr std::string_view Words[] = {
            "memo", "page", "todo", "call", "meeting", "at", "the", "and", "list", "buy", "milk",
            "check", "release", "notes", "2024-05-01", "10:30", "http://example.org/a", "ok",
        };
        static constexpr std::string_view Phrases[] = {
            "今日", "の", "予定", "会議", "買い物", "メモ", "確認", "する", "こと", "資料",
            "東京", "駅", "、", "。", "テンプレート", "ページ",
        };
        // clang-format on
        const size_t kind = Below(8);
        if (kind == 0)
            return; // an empty line
        const size_t count = 2 + Below(14);
        for (size_t i = 0; i < count; ++i) {
            if (kind <= 2) {
                out += Phrases[Below(std::size(Phrases))];
            } else {
                if (i > 0)
                    out += ' ';
                out += Words[Below(std::size(Words))];
            }
        }
    }

    uint64_t m_state;
};

/// One line of `bytes` hex digits from `seed`, ended by CR LF: no place where word wrap may
/// break it.
inline std::string UnbrokenLine(size_t bytes, uint64_t seed)
{
    constexpr std::string_view Hex = "0123456789abcdef";
    std::string line;
    line.reserve(bytes + LineEnd.size());
    uint64_t state = seed;
    while (line.size() < bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        line += Hex[state % Hex.size()];
    }
    line += LineEnd;
    return line;
}

} // namespace bench
