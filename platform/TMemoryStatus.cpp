/*
 * Turns lines of "key: number kB" into byte counts and lets a provider stand in for the system's
 * figures. Parse splits the text, FieldFor maps a key to the member it fills, and KilobytesValue
 * checks and scales the number.
 */
#include "TMemoryStatus.h"

#include "SysUtils.h"

#include <charconv>
#include <limits>
#include <string>
#include <utility>

namespace {

constexpr std::string_view Unit = "kB";
constexpr uint64_t UnitBytes = 1024;
constexpr std::string_view Blanks = " \t\r";

TMemoryStatus::TProvider& InstalledProvider()
{
    // Built at the first call, so it is ready even when another static object's constructor uses
    // it.
    static TMemoryStatus::TProvider provider;
    return provider;
}

// "<digits> kB" in bytes; 0 for anything else, a count too large for 64 bits included.
uint64_t KilobytesValue(std::string_view text)
{
    text = TrimBlanks(text, Blanks);
    uint64_t kilobytes = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), kilobytes);
    if (error != std::errc() || end == text.data())
        return 0;
    // What follows the digits must be the unit and nothing more: "16 kB" gives 16384, while "16"
    // and "16 MB" give 0.
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    if (TrimBlanks(text, Blanks) != Unit)
        return 0;
    // Tested before the multiplication, which would wrap silently; the largest count accepted is
    // 2^54 - 1.
    if (kilobytes > std::numeric_limits<uint64_t>::max() / UnitBytes)
        return 0;
    return kilobytes * UnitBytes;
}

uint64_t* FieldFor(TMemoryStatus& status, std::string_view key)
{
    if (key == "MemAvailable")
        return &status.AvailPhys;
    if (key == "MemTotal")
        return &status.TotalPhys;
    if (key == "SwapFree")
        return &status.AvailPageFile;
    if (key == "SwapTotal")
        return &status.TotalPageFile;
    return nullptr;
}

} // namespace

TMemoryStatus TMemoryStatus::Parse(std::string_view text)
{
    TMemoryStatus status;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        // A last line without a newline takes all the rest. There newline + 1 would wrap to 0,
        // remove nothing and loop forever.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        // Keys match exactly, case included; other lines are skipped, and a repeated key
        // overwrites the earlier figure.
        if (uint64_t* field = FieldFor(status, line.substr(0, colon)))
            *field = KilobytesValue(line.substr(colon + 1));
    }
    return status;
}

TMemoryStatus TMemoryStatus::Read()
{
    const TProvider& provider = InstalledProvider();
    return provider ? provider() : ReadSystem();
}

TMemoryStatus::TProvider TMemoryStatus::InstallProvider(TProvider provider)
{
    return std::exchange(InstalledProvider(), std::move(provider));
}
