#include "TIniFile.h"

#include "Files.h"
#include "SysUtils.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view LineEnd = "\r\n";

bool SameText(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The section name of a header line, or nothing when the line is no header.
std::optional<std::string_view> SectionName(std::string_view line)
{
    line = TrimBlanks(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return TrimBlanks(line.substr(1, close - 1));
}

bool IsComment(std::string_view line)
{
    line = TrimBlanks(line);
    return !line.empty() && (line.front() == ';' || line.front() == '#');
}

// The key name of a key line, or nothing.
std::optional<std::string_view> KeyName(std::string_view line)
{
    if (IsComment(line) || SectionName(line))
        return std::nullopt;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return TrimBlanks(line.substr(0, eq));
}

bool IsQuoted(std::string_view value)
{
    return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
           value.back() == value.front();
}

std::string ValueOf(std::string_view line)
{
    std::string_view value = TrimBlanks(line.substr(line.find('=') + 1));
    if (IsQuoted(value))
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// The value as its key line holds it. Reading drops the blanks around a value and one pair
// of matching quotes, so a value with either of its own goes in quotes: what is written is
// what is read back.
std::string StoredValue(const std::string& value)
{
    if (TrimBlanks(value).size() == value.size() && !IsQuoted(value))
        return value;
    return "\"" + value + "\"";
}

struct TLocation {
    size_t sectionLine = std::string::npos; // header line of the section
    size_t sectionEnd = 0;                  // one past its last non-blank line
    size_t keyLine = std::string::npos;     // the key's line, when present
    std::string_view keyText;               // and its text
};

// Where section/key stands in `text`, in one walk over its lines.
TLocation Locate(std::string_view text, const std::string& section, const std::string& key)
{
    TLocation where;
    size_t i = 0;
    ForEachLine(text, [&](std::string_view line) {
        const size_t index = i++;
        const std::optional<std::string_view> header = SectionName(line);
        if (where.sectionLine == std::string::npos) {
            if (header && SameText(*header, section)) {
                where.sectionLine = index;
                where.sectionEnd = index + 1;
            }
            return true;
        }
        if (header)
            return false;
        if (!TrimBlanks(line).empty())
            where.sectionEnd = index + 1;
        if (auto name = KeyName(line); name && where.keyLine == std::string::npos && SameText(*name, key)) {
            where.keyLine = index;
            where.keyText = line;
        }
        return true;
    });
    return where;
}

} // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    if (m_held)
        return ValueInText(*m_held, section, key).value_or(defaultValue);
    std::optional<std::string> text;
    try {
        text = ReadWholeFile(m_fileName);
    } catch (...) {
        return defaultValue;
    }
    if (!text)
        return defaultValue;
    return ValueInText(*text, section, key).value_or(defaultValue);
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const
{
    return StrToIntDef(ReadString(section, key, std::string()), defaultValue);
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    if (m_holding) {
        if (!m_held) {
            m_read = ReadWholeFile(m_fileName);
            m_held = m_read.value_or(std::string());
        }
        m_held = TextWithValue(*m_held, section, key, value);
        return;
    }
    const std::optional<std::string> text = ReadWholeFile(m_fileName);
    std::string changed = TextWithValue(text.value_or(std::string()), section, key, value);
    // A file that already holds the value is left alone: no replace, no flush.
    if (text != changed)
        ReplaceFileDurably(m_fileName, changed);
}

void TIniFile::BeginUpdate()
{
    m_holding = true;
}

void TIniFile::UpdateFile()
{
    // The held state ends whatever the write does, so a failed one is not tried again by
    // writes that are no longer held.
    m_holding = false;
    const std::optional<std::string> read = std::exchange(m_read, std::nullopt);
    const std::optional<std::string> held = std::exchange(m_held, std::nullopt);
    if (held && held != read)
        ReplaceFileDurably(m_fileName, *held);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value)
{
    WriteString(section, key, IntToStr(value));
}

std::optional<std::string> TIniFile::ValueInText(std::string_view text, const std::string& section,
                                                 const std::string& key)
{
    const TLocation where = Locate(text, section, key);
    if (where.keyLine == std::string::npos)
        return std::nullopt;
    return ValueOf(where.keyText);
}

std::string TIniFile::TextWithValue(std::string_view text, const std::string& section, const std::string& key,
                                    const std::string& value)
{
    const TLocation where = Locate(text, section, key);
    const std::string stored = StoredValue(value);
    const bool replaces = where.keyLine != std::string::npos;
    std::string added;             // the new lines, each ended
    size_t at = std::string::npos; // the line they go before; none: at the end
    if (replaces) {
        const std::string_view old = where.keyText;
        added = std::string(TrimBlanks(old.substr(0, old.find('=')))) + "=" + stored + std::string(LineEnd);
        at = where.keyLine;
    } else if (where.sectionLine != std::string::npos) {
        added = key + "=" + stored + std::string(LineEnd);
        at = where.sectionEnd;
    } else {
        added = "[" + section + "]" + std::string(LineEnd) + key + "=" + stored + std::string(LineEnd);
    }
    std::string out;
    out.reserve(2 * text.size() + added.size()); // a line end may grow from one byte to two
    size_t i = 0;
    ForEachLine(text, [&](std::string_view line) {
        const size_t index = i++;
        if (index == at)
            out += added;
        if (!(replaces && index == at)) {
            out += line;
            out += LineEnd;
        }
        return true;
    });
    if (at == std::string::npos || at >= i)
        out += added;
    return out;
}
