// Large pages in the Windows program's memo, through the platform layer as the main window
// uses it: a form of the main window's memo size and font holding a TMemo, told the page
// (SetPage) and given its text (Lines().SetText), as the page store shows a page on a flip.
// Every figure includes the repaint that follows. Plain timing, one line per row:
//
//   pm_win_page_bench.exe [most-runs]
//
// Each row takes up to `most-runs` runs (5 by default) and its median, but stops taking more
// once its runs have taken a few seconds: under Wine the 10 MiB page is shown once.

#include "BenchText.h"
#include "TForm.h"
#include "TMemo.h"
#include "win32/TEditHistory.h"
#include "win32/TMemoLines.h"
#include "win32/Widgets.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The memo's size inside the main window at its design size, and the main window's font.
constexpr int MemoWidth = 229;
constexpr int MemoHeight = 238;
constexpr int FontPixels = 13;
constexpr const char* FontName = "ＭＳ ゴシック";
// The seed of the Linux flip benchmark's first page and long line: the same bytes.
constexpr uint64_t Seed = 0x9E3779B97F4A7C15u;
constexpr size_t LargePage = 10 * bench::MiB;
constexpr size_t LongLineBytes = 1000 * 1000;
constexpr int DefaultMostRuns = 5;
// A row takes no further run once its runs have taken this long.
constexpr std::chrono::milliseconds RowTime{3000};
constexpr const char* ShortPage = "short page\r\n";

using Clock = std::chrono::steady_clock;

class TBenchForm final : public TForm {
public:
    TBenchForm() : TForm("BenchForm") {}
    std::string ClassName() const override { return "TBenchForm"; }
};

// What Wine calls itself, or null on Windows.
const char* WineVersion()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll)
        return nullptr;
    using TVersion = const char* (*)();
    const FARPROC found = GetProcAddress(ntdll, "wine_get_version");
    return found ? reinterpret_cast<TVersion>(reinterpret_cast<void (*)()>(found))() : nullptr;
}

// The memo in a shown borderless form, focused, as the main window holds it.
class TMemoWindow {
public:
    TMemoWindow() : m_memo(new TMemo(&m_form, "memBody"))
    {
        m_form.SetBorderStyle(TBorderStyle::None);
        m_form.SetFont(FontName, FontPixels);
        m_memo->SetDesignSize(MemoWidth, MemoHeight);
        m_memo->SetAlign(TAlign::Client);
        m_memo->SetFont(FontName, FontPixels);
        m_form.SetBounds(0, 0, MemoWidth, MemoHeight);
        m_form.Show();
        m_memo->SetFocus();
        m_memo->SetPage(0);
        m_memo->Lines().SetText(ShortPage);
        Settle();
    }

    TMemo& Memo() { return *m_memo; }

    /// Page `page` with `text` shown, as the store's flip shows it.
    void Show(int page, const std::string& text)
    {
        m_memo->SetPage(page);
        m_memo->Lines().SetText(text);
        Settle();
    }

    /// How many UTF-16 units the EDIT holds.
    int Length() const { return GetWindowTextLengthW(Widget(*m_memo).Editor()); }

    /// One character typed into the EDIT, handled and painted.
    void Type(wchar_t c)
    {
        SendMessageW(Widget(*m_memo).Editor(), WM_CHAR, c, 1);
        Settle();
    }

    /// The last edit undone (as Ctrl+Z and the context menu undo it), handled and painted.
    void Undo()
    {
        SendMessageW(Widget(*m_memo).Editor(), WM_UNDO, 0, 0);
        Settle();
    }

    /// Paints what waits to be painted and handles every message queued.
    void Settle()
    {
        RedrawWindow(Widget(m_form).Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

private:
    TBenchForm m_form;
    TMemo* m_memo; // the form's
};

// How many characters `text` holds, in millions: every byte that does not continue a UTF-8
// sequence.
double MillionCharacters(const std::string& text)
{
    const auto starts = std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u; });
    return static_cast<double>(starts) / 1e6;
}

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct TRow {
    std::string What;
    std::vector<double> Ms;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Shows `text` as page 1 after the short page 0, then types one key where `placeCaret` puts
// the caret and undoes it: runs until `mostRuns` or the row's time is over, timing the show,
// the key and the undo.
void Measure(TMemoWindow& window, const std::string& text, const std::function<void()>& placeCaret,
             int mostRuns, TRow& show, TRow& key, TRow& undo)
{
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    Clock::duration spent{};
    for (int run = 0; run < mostRuns && spent < RowTime; ++run) {
        window.Show(0, ShortPage);
        const Clock::time_point start = Clock::now();
        window.Show(1, text);
        const Clock::time_point shown = Clock::now();
        // A figure for a page the memo did not take whole would measure nothing.
        if (window.Length() != units)
            throw std::runtime_error("the memo holds " + std::to_string(window.Length()) + " of the page's " +
                                     std::to_string(units) + " characters");
        placeCaret();
        window.Settle();
        const Clock::time_point typing = Clock::now();
        window.Type(L'x');
        const Clock::time_point typed = Clock::now();
        if (window.Length() != units + 1)
            throw std::runtime_error("the key typed did not go into the page");
        window.Undo();
        const Clock::time_point undone = Clock::now();
        if (window.Length() != units)
            throw std::runtime_error("the undo did not take the key back");
        show.Ms.push_back(Milliseconds(shown - start));
        key.Ms.push_back(Milliseconds(typed - typing));
        undo.Ms.push_back(Milliseconds(undone - typed));
        spent += undone - start;
    }
}

// The memo's own part of a key typed at the start of `page` (its copy of the EDIT's text and
// the undo step), without the EDIT's: the first key after the page is put in, which moves the
// copy's gap there, and a key after it.
void MeasureRecord(const std::string& page, int mostRuns, TRow& first, TRow& next)
{
    for (int run = 0; run < mostRuns; ++run) {
        TGapText text;
        text.Assign(TMemoLines::FromBytes(page));
        TEditHistory history;
        Clock::time_point start = Clock::now();
        history.Record(0, text.Replace(0, 0, L"x"), L"x", 0, 0, TEditKind::Typed);
        Clock::time_point done = Clock::now();
        first.Ms.push_back(Milliseconds(done - start));
        start = Clock::now();
        history.Record(1, text.Replace(1, 0, L"y"), L"y", 1, 1, TEditKind::Typed);
        done = Clock::now();
        next.Ms.push_back(Milliseconds(done - start));
    }
}

void Print(const TRow& row)
{
    const double median = Median(row.Ms);
    const int decimals = median < 10 ? 3 : 1; // a figure below 10 ms to the microsecond
    std::printf("%-58s %10.*f ms  (%zu run%s)\n", row.What.c_str(), decimals, median, row.Ms.size(),
                row.Ms.size() == 1 ? "" : "s");
}

int Run(int mostRuns)
{
    const char* wine = WineVersion();
    std::printf("pagememo's memo (the system's EDIT) with large pages, %s %s; median of up to %d runs\n",
                wine ? "under Wine" : "on Windows", wine ? wine : "", mostRuns);
    std::fflush(stdout);
    TMemoWindow window;

    const std::string page = bench::TTextSource(Seed).Page(LargePage);
    char what[80];
    std::snprintf(what, sizeof what, "flip to a 10 MiB page of memo text (%.1f M characters)",
                  MillionCharacters(page));
    TRow pageShow{what, {}};
    TRow pageKey{"first key at the start of the 10 MiB page", {}};
    TRow pageUndo{"Ctrl+Z of that key", {}};
    const auto caretAsShown = [] {}; // the page comes in with the caret at its start
    Measure(window, page, caretAsShown, mostRuns, pageShow, pageKey, pageUndo);
    Print(pageShow);
    Print(pageKey);
    Print(pageUndo);
    TRow recordFirst{"the memo's own undo record of that key (first after flip)", {}};
    TRow recordNext{"the memo's own undo record of a key after it", {}};
    MeasureRecord(page, mostRuns, recordFirst, recordNext);
    Print(recordFirst);
    Print(recordNext);
    std::fflush(stdout);

    const std::string line = bench::UnbrokenLine(LongLineBytes, Seed);
    TRow lineShow{"flip to a 1 MB line without break points", {}};
    TRow lineKey{"a key in the middle of the 1 MB line", {}};
    TRow lineUndo{"Ctrl+Z of that key", {}};
    const auto caretInTheMiddle = [&] { window.Memo().SelectBytes(LongLineBytes / 2, LongLineBytes / 2); };
    Measure(window, line, caretInTheMiddle, mostRuns, lineShow, lineKey, lineUndo);
    Print(lineShow);
    Print(lineKey);
    Print(lineUndo);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory))
        std::printf("%-58s %10.1f MB\n", "peak working set of the whole run",
                    static_cast<double>(memory.PeakWorkingSetSize) / 1e6);
    return 0;
}

// The number `text` spells, when it is one from 1 to 1000; 0 otherwise.
int RunsFrom(const char* text)
{
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && n >= 1 && n <= 1000 ? static_cast<int>(n) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int mostRuns = argc == 2 ? RunsFrom(argv[1]) : DefaultMostRuns;
    if (argc > 2 || mostRuns == 0) {
        std::fprintf(stderr,
                     "usage: pm_win_page_bench [most-runs]   (runs per row, 1 to 1000; %d by default)\n",
                     DefaultMostRuns);
        return 2;
    }
    try {
        return Run(mostRuns);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "pm_win_page_bench: %s\n", failure.what());
        return 1;
    }
}
