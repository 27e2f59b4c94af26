#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

// The machine's memory figures in bytes, as the about box shows them: available and total
// physical memory, free and total swap (the paging file). A figure that cannot be read is 0.
struct TMemoryStatus {
    uint64_t AvailPhys{};
    uint64_t TotalPhys{};
    uint64_t AvailPageFile{};
    uint64_t TotalPageFile{};

    using TProvider = std::function<TMemoryStatus()>;

    /// The figures now: from the installed provider, else as the system gives them.
    static TMemoryStatus Read();
    /// The figures as the system gives them: /proc/meminfo on Linux, GlobalMemoryStatusEx on
    /// Windows.
    static TMemoryStatus ReadSystem();
    /// The figures in text of /proc/meminfo's form (MemAvailable, MemTotal, SwapFree,
    /// SwapTotal, each "<digits> kB"); a field that is missing or garbled gives 0.
    static TMemoryStatus Parse(std::string_view text);
    /// Installs `provider` in place of /proc/meminfo (an empty one restores it); returns the
    /// previous one. GUI tests use it to show chosen figures.
    static TProvider InstallProvider(TProvider provider);

    bool operator==(const TMemoryStatus&) const = default;
};
