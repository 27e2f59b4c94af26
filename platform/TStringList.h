#pragma once

#include "TStrings.h"

#include <initializer_list>
#include <string>
#include <vector>

// The plain text list: lines kept in memory, in order.
class TStringList final : public TStrings {
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> lines) : m_lines(lines) {}

    int Count() const override { return static_cast<int>(m_lines.size()); }
    std::string Strings(int index) const override { return m_lines.at(static_cast<size_t>(index)); }
    void Clear() override { m_lines.clear(); }
    void Add(const std::string& line) override { m_lines.push_back(line); }

    /// The lines themselves, for callers that need no copy.
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};
