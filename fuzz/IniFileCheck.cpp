#include "Checks.h"

#include "SysUtils.h"
#include "TIniFile.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Each read parses the whole text, as the file API does, so reading every key costs the
// square of the input; keys and sections past this many are not written or read.
constexpr size_t MaxChecked = 64;

// The model below is written from the private-profile rules, not from the code under test.

using TLines = std::vector<std::string_view>;

// The lines of `text`, as views into it.
TLines Lines(std::string_view text)
{
    TLines lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++start;
    }
    return lines;
}

std::string_view Trim(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool SameText(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::string> HeaderName(std::string_view line)
{
    line = Trim(line);
    const size_t close = line.find(']');
    if (line.empty() || line.front() != '[' || close == std::string_view::npos)
        return std::nullopt;
    return std::string(Trim(line.substr(1, close - 1)));
}

struct TSection {
    std::string name;
    size_t end = 0; // one past its last non-blank line
};

struct TKey {
    std::string section;
    std::string name;
    size_t line = 0;
};

// The sections and keys in force: the first of each, by name without regard to case.
struct TModel {
    std::vector<TSection> sections;
    std::vector<TKey> keys;

    explicit TModel(const TLines& lines)
    {
        bool inForce = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string_view line = Trim(lines[i]);
            if (auto name = HeaderName(line)) {
                inForce = !HasSection(*name);
                if (inForce)
                    sections.push_back({*name, i + 1});
                continue;
            }
            if (!inForce || line.empty())
                continue;
            sections.back().end = i + 1;
            const size_t eq = line.find('=');
            if (line.front() == ';' || line.front() == '#' || eq == std::string_view::npos)
                continue;
            std::string key(Trim(line.substr(0, eq)));
            if (!HasKey(sections.back().name, key))
                keys.push_back({sections.back().name, std::move(key), i});
        }
    }

    bool HasSection(std::string_view name) const
    {
        return std::ranges::any_of(sections, [&](const TSection& s) { return SameText(s.name, name); });
    }
    bool HasKey(std::string_view section, std::string_view name) const
    {
        return std::ranges::any_of(
            keys, [&](const TKey& k) { return SameText(k.section, section) && SameText(k.name, name); });
    }
};

// A name that `taken` rejects, made by extending `base`.
template <typename Taken>
std::string FreshName(std::string base, Taken&& taken)
{
    while (taken(base))
        base += '_';
    return base;
}

// A key line that starts with "[" and holds a "]" is a section header by the rules, so a
// value with "]" cannot be stored under such a key.
bool Storable(const std::string& key, const std::string& value)
{
    return !(key.starts_with('[') && value.find(']') != std::string::npos);
}

void CheckNumber(const std::string& value)
{
    const int32_t a = StrToIntDef(value, 0);
    const int32_t b = StrToIntDef(value, 1);
    if (a == b)
        Require(StrToIntDef(IntToStr(a), ~a) == a, "a number read reads again from its decimal text");
}

// True when `after` is `before` with `count` lines inserted at `at`.
bool InsertedAt(const TLines& before, const TLines& after, size_t at, size_t count)
{
    const auto split = static_cast<std::ptrdiff_t>(at);
    return after.size() == before.size() + count && at <= before.size() &&
           std::equal(before.begin(), before.begin() + split, after.begin()) &&
           std::equal(before.begin() + split, before.end(),
                      after.begin() + split + static_cast<std::ptrdiff_t>(count));
}

// The values of the keys in force; every one of them reads one.
std::vector<std::string> ReadValues(std::string_view text, const std::vector<TKey>& keys)
{
    std::vector<std::string> values;
    for (const TKey& key : keys) {
        std::optional<std::string> value = TIniFile::ValueInText(text, key.section, key.name);
        Require(value.has_value(), "every key in force reads a value");
        CheckNumber(*value);
        values.push_back(std::move(*value));
    }
    return values;
}

void CheckFreshFile(const std::vector<TKey>& keys, const std::vector<std::string>& values)
{
    std::string fresh;
    for (size_t i = 0; i < keys.size(); ++i)
        fresh = TIniFile::TextWithValue(fresh, keys[i].section, keys[i].name, values[i]);
    for (size_t i = 0; i < keys.size(); ++i)
        Require(TIniFile::ValueInText(fresh, keys[i].section, keys[i].name) == values[i],
                "values written into a fresh file read back the same");
}

// Replacing a key's value changes its line and no other. The new value is another key's, so it
// is as odd as the input can make it.
void CheckReplacedValues(std::string_view text, const TLines& lines, const std::vector<TKey>& keys,
                         const std::vector<std::string>& values)
{
    for (size_t i = 0; i < keys.size(); ++i) {
        const TKey& key = keys[i];
        const std::string& value = values[(i + 1) % values.size()];
        const std::string written = TIniFile::TextWithValue(text, key.section, key.name, value);
        TLines after = Lines(written);
        Require(after.size() == lines.size(), "replacing a value keeps the number of lines");
        after[key.line] = lines[key.line];
        Require(after == lines, "replacing a value keeps every other line");
        if (Storable(key.name, value))
            Require(TIniFile::ValueInText(written, key.section, key.name) == value,
                    "a replaced value reads back");
    }
}

// A new key goes at the end of its section, a new section at the end of the file; all else stays.
void CheckAddedKeys(std::string_view text, const TLines& lines, const TModel& model, const std::string& value)
{
    for (size_t s = 0; s < std::min(model.sections.size(), MaxChecked); ++s) {
        const TSection& section = model.sections[s];
        const std::string key =
            FreshName("NewKey", [&](const std::string& n) { return model.HasKey(section.name, n); });
        const std::string written = TIniFile::TextWithValue(text, section.name, key, value);
        Require(InsertedAt(lines, Lines(written), section.end, 1),
                "a new key is one line at its section's end");
        Require(TIniFile::ValueInText(written, section.name, key) == value, "a new key's value reads back");
    }
    const std::string section =
        FreshName("NewSection", [&](const std::string& n) { return model.HasSection(n); });
    const std::string written = TIniFile::TextWithValue(text, section, "Key", value);
    Require(InsertedAt(lines, Lines(written), lines.size(), 2),
            "a new section is two lines at the file's end");
    Require(TIniFile::ValueInText(written, section, "Key") == value, "a new section's value reads back");
}

} // namespace

void CheckIniFile(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TLines lines = Lines(text);
    const TModel model(lines);
    const std::vector<TKey> keys(model.keys.begin(),
                                 model.keys.begin() +
                                     static_cast<std::ptrdiff_t>(std::min(model.keys.size(), MaxChecked)));

    const std::vector<std::string> values = ReadValues(text, keys);
    CheckFreshFile(keys, values);
    CheckReplacedValues(text, lines, keys, values);
    CheckAddedKeys(text, lines, model,
                   values.empty() ? std::string(text.substr(0, text.find_first_of("\r\n"))) : values[0]);
}
