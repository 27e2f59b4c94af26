#include "TMemoryStatus.h"

#include <windows.h>

TMemoryStatus TMemoryStatus::ReadSystem()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    // Figures that cannot be read show as 0; the about box still opens.
    if (!::GlobalMemoryStatusEx(&status))
        return {};
    return {status.ullAvailPhys, status.ullTotalPhys, status.ullAvailPageFile, status.ullTotalPageFile};
}
