/*
 * Asks Windows for screen densities and rectangles and passes them through the scale arithmetic.
 * The per-screen calls are looked up at run time, and each has a fallback: the system-wide
 * density, or the frame calculation that takes no density. The screen list is read anew on every
 * call, so a caller sees the present arrangement; only the looked-up function pointers are kept.
 */
#include "win32/ScreenDpi.h"

#include <cstring>

namespace {

// The calls of Windows 10 and later, looked up so that an older system still runs the
// program at its one density.
template <typename T>
T SystemCall(const wchar_t* module, const char* name)
{
    static_assert(sizeof(T) == sizeof(FARPROC));
    HMODULE handle = GetModuleHandleW(module);
    // A library loaded here is never freed, so the pointer found in it stays valid for the callers
    // that keep it.
    if (!handle)
        handle = LoadLibraryW(module);
    FARPROC found = handle ? GetProcAddress(handle, name) : nullptr;
    T call = nullptr;
    // Copies the pointer's bytes, which the size check above allows; a failed lookup stays null.
    std::memcpy(&call, &found, sizeof call);
    return call;
}

using TGetDpiForWindow = UINT(WINAPI*)(HWND);
using TGetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using TAdjustWindowRectExForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

UINT SystemDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : DesignDpi;
    if (screen)
        ReleaseDC(nullptr, screen);
    // 96 stands in when there is no screen context or it reports nothing usable.
    return dpi > 0 ? static_cast<UINT>(dpi) : DesignDpi;
}

UINT MonitorDpi(HMONITOR monitor)
{
    // Looked up on the first call only; a null result is kept too, and then every monitor gets the
    // system density.
    static const auto call = SystemCall<TGetDpiForMonitor>(L"shcore.dll", "GetDpiForMonitor");
    constexpr int EffectiveDpi = 0; // MDT_EFFECTIVE_DPI
    UINT x = 0;
    UINT y = 0;
    if (call && call(monitor, EffectiveDpi, &x, &y) == S_OK && x > 0)
        return x;
    return SystemDpi();
}

struct TMonitor {
    TScaledScreen Screen;
    RECT Work;
};

std::vector<TMonitor> Monitors()
{
    std::vector<TMonitor> monitors;
    // The callback captures nothing, so the list reaches it through the LPARAM. The enumeration
    // ends before the call returns, so the local's address holds throughout.
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            if (GetMonitorInfoW(monitor, &info)) {
                const RECT& r = info.rcMonitor;
                const TScaledScreen screen{{r.left, r.top, r.right - r.left, r.bottom - r.top},
                                           WholeScale(static_cast<int>(MonitorDpi(monitor)))};
                reinterpret_cast<std::vector<TMonitor>*>(data)->push_back({screen, info.rcWork});
            }
            // Goes on to the next monitor even when this one gave no information; such a monitor
            // is left out of the list.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

} // namespace

UINT WindowDpi(HWND window)
{
    static const auto call = SystemCall<TGetDpiForWindow>(L"user32.dll", "GetDpiForWindow");
    // Zero marks a missing call, a null window or a failure, and each falls back to the system
    // density.
    const UINT dpi = call && window ? call(window) : 0;
    return dpi > 0 ? dpi : SystemDpi();
}

std::vector<TScaledScreen> ScaledScreens()
{
    std::vector<TScaledScreen> screens;
    for (const TMonitor& monitor : Monitors())
        screens.push_back(monitor.Screen);
    return screens;
}

std::vector<TRect> LogicalWorkAreas()
{
    std::vector<TRect> areas;
    for (const TMonitor& monitor : Monitors()) {
        const RECT& w = monitor.Work;
        // A work area 2080 device pixels high on a screen of scale 2 comes out 1040 high.
        areas.push_back(LogicalArea(monitor.Screen, {w.left, w.top, w.right - w.left, w.bottom - w.top}));
    }
    return areas;
}

SIZE FramedSize(HWND window, SIZE client, UINT dpi)
{
    static const auto call = SystemCall<TAdjustWindowRectExForDpi>(L"user32.dll", "AdjustWindowRectExForDpi");
    RECT frame{0, 0, client.cx, client.cy};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    // FALSE means no menu bar is counted. The fallback ignores `dpi`.
    if (!call || !call(&frame, style, FALSE, exStyle, dpi))
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // The frame grows outwards from a client area at 0,0, so left and top may be negative: -8 to
    // 808 makes a width of 816.
    return {frame.right - frame.left, frame.bottom - frame.top};
}
