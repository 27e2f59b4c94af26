#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

// Property checks over arbitrary bytes, shared by the fuzz targets and the corpus replay
// test. A check throws TPropertyViolation when the code breaks a property; any other fault
// (a crash, a sanitizer report) shows up by itself.

class TPropertyViolation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// Throws TPropertyViolation naming `property` unless it holds.
inline void Require(bool holds, const char* property)
{
    if (!holds)
        throw TPropertyViolation(property);
}

/// The bytes as a plan of piece lengths and a page file (see PageFileCheck.cpp): reading the
/// file in the planned pieces gives the pages of reading it in one, parsing keeps every content
/// byte, formatting and parsing again gives the same pages, and formatted text is a fixed point
/// of parse and format.
void CheckPageFile(const uint8_t* data, size_t size);
/// The same, and a legacy file (one in code page 932) is also read by the page store, which
/// must write back every byte unchanged: on every such file, where CheckPageFile takes a
/// sample of them.
void CheckPageFileAndStore(const uint8_t* data, size_t size);

/// The bytes as a settings file: every key in force reads a value, the values survive being
/// written into a fresh file, a write keeps every other line, and number parsing holds up.
void CheckIniFile(const uint8_t* data, size_t size);
