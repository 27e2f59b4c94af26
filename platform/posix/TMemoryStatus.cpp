#include "TMemoryStatus.h"

#include "Exception.h"
#include "Files.h"

#include <optional>
#include <string>

namespace {

constexpr const char* MemInfoFile = "/proc/meminfo";

} // namespace

TMemoryStatus TMemoryStatus::ReadSystem()
{
    try {
        const std::optional<std::string> text = ReadWholeFile(MemInfoFile);
        return text ? Parse(*text) : TMemoryStatus{};
    } catch (const Exception&) {
        // Figures that cannot be read show as 0; the about box still opens.
        return {};
    }
}
