// Large pages in the Windows program's memo, flipped to as the main window flips: a form of
// the main window's memo size and font holding a TMemo, with the page store over its lines
// reading a real page file (a short first page, then the large one); the memo is told the
// page that comes (SetPage) and the store selects it, taking the text of the page left from
// the memo and putting the other in; and a paste into the memo as Ctrl+V makes one. Every
// figure includes the repaint that follows. Plain timing, one line per row:
//
//   pm_win_page_bench.exe [most-runs]
//
// Each row takes up to `most-runs` runs (5 by default) and its median, but stops taking more
// once its runs have taken a few seconds: under Wine the 10 MiB page is shown once.

#include "BenchText.h"
#include "TForm.h"
#include "TMemo.h"
#include "iMemo.h"
#include "iPageFile.h"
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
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
// The character that Ctrl+V types.
constexpr wchar_t CtrlV = 0x16;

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

    /// `text` shown as page `page`, as the page store puts a page in.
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

    /// Puts `text` on the clipboard.
    void Copy(const std::wstring& text)
    {
        if (!OpenClipboard(Widget(m_form).Handle()))
            throw std::runtime_error("the clipboard cannot be opened");
        EmptyClipboard();
        HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        if (auto* units = data ? static_cast<wchar_t*>(GlobalLock(data)) : nullptr) {
            std::copy(text.c_str(), text.c_str() + text.size() + 1, units);
            GlobalUnlock(data);
            SetClipboardData(CF_UNICODETEXT, data);
        }
        CloseClipboard();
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

// A private folder for the page file, removed with what is in it at the end.
class TBenchFolder {
public:
    TBenchFolder()
    {
        std::wstring temp(MAX_PATH + 1, L'\0');
        temp.resize(GetTempPathW(static_cast<DWORD>(temp.size()), temp.data()));
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const std::wstring path = temp + L"pm-bench-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                      std::to_wstring(attempt);
            if (CreateDirectoryW(path.c_str(), nullptr))
                m_path = path;
        }
        if (m_path.empty())
            throw std::runtime_error("cannot create a temporary folder");
    }
    ~TBenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TBenchFolder(const TBenchFolder&) = delete;
    TBenchFolder& operator=(const TBenchFolder&) = delete;

    /// Writes `data` to the file `name` in the folder and returns its path.
    std::string Write(const std::wstring& name, const std::string& data) const
    {
        const std::filesystem::path path = std::filesystem::path(m_path) / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.close();
        if (!out)
            throw std::runtime_error("cannot write the page file");
        return FromWide(path.wstring());
    }

private:
    std::wstring m_path;
};

// The page store over the memo, on a page file of the short page and then `page`, read
// whole before anything is timed.
class TPageFile {
public:
    TPageFile(TMemoWindow& window, const std::string& page) : m_window(window)
    {
        const std::string path = m_folder.Write(L"pagememo.dat", FormatPages({ShortPage, page}));
        window.Memo().SetPage(0);
        m_store = std::make_unique<TMemoList>(window.Memo().Lines(), path);
        m_store->ReadOn();
        m_store->WaitUntilLoaded();
        window.Settle();
    }

    /// A flip to page `page` as the main window makes it, repaint included.
    void Flip(int page)
    {
        m_window.Memo().SetPage(page);
        m_store->SelectPage(page);
        m_window.Settle();
    }

    /// How many UTF-16 units page `page` holds as the store keeps it.
    int Units(int page)
    {
        const std::string& text = m_store->PageText(page);
        return MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    }

private:
    TMemoWindow& m_window;
    TBenchFolder m_folder;
    std::unique_ptr<TMemoList> m_store; // before the folder goes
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

// The rows of one page: the flip to it, a key typed on it, the flip back from it.
struct TPageRows {
    TRow Show;
    TRow Key;
    TRow Undo;
    TRow Back;
};

// Flips from the short page 0 to `text` as page 1 of a page file, types one key where
// `placeCaret` puts the caret, undoes it, types it again and flips back, which stores the page
// with the key in it: runs until `mostRuns` or the row's time is over, timing the flip, the
// key, the undo and the flip back.
void Measure(TMemoWindow& window, const std::string& text, const std::function<void()>& placeCaret,
             int mostRuns, TPageRows& rows)
{
    TPageFile pages(window, text);
    Clock::duration spent{};
    for (int run = 0; run < mostRuns && spent < RowTime; ++run) {
        const int units = pages.Units(1);
        const Clock::time_point start = Clock::now();
        pages.Flip(1);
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
        window.Type(L'x');
        const Clock::time_point retyped = Clock::now();
        pages.Flip(0);
        const Clock::time_point back = Clock::now();
        if (pages.Units(1) != units + 1)
            throw std::runtime_error("the flip back did not store the key typed");
        rows.Show.Ms.push_back(Milliseconds(shown - start));
        rows.Key.Ms.push_back(Milliseconds(typed - typing));
        rows.Undo.Ms.push_back(Milliseconds(undone - typed));
        rows.Back.Ms.push_back(Milliseconds(back - retyped));
        spent += back - start;
    }
}

// Shows a short page, then pastes `text` at its end as Ctrl+V does: runs until `mostRuns` or the
// row's time is over, timing the paste.
void MeasurePaste(TMemoWindow& window, const std::string& text, int mostRuns, TRow& paste)
{
    std::wstring units(text.size(), L'\0');
    units.resize(
        static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                units.data(), static_cast<int>(units.size()))));
    window.Copy(units);
    Clock::duration spent{};
    for (int run = 0; run < mostRuns && spent < RowTime; ++run) {
        window.Show(1, ShortPage);
        const int before = window.Length();
        window.Memo().SelectBytes(std::string_view(ShortPage).size(), std::string_view(ShortPage).size());
        window.Settle();
        const Clock::time_point start = Clock::now();
        window.Type(CtrlV);
        const Clock::time_point pasted = Clock::now();
        if (window.Length() != before + static_cast<int>(units.size()))
            throw std::runtime_error("the memo did not take the whole paste");
        paste.Ms.push_back(Milliseconds(pasted - start));
        spent += pasted - start;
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

void Print(const TPageRows& rows)
{
    for (const TRow* row : {&rows.Show, &rows.Key, &rows.Undo, &rows.Back})
        Print(*row);
}

int Run(int mostRuns)
{
    const char* wine = WineVersion();
    std::printf("pagememo's page store and memo (the system's EDIT) with large pages, %s %s; median of up to "
                "%d runs\n",
                wine ? "under Wine" : "on Windows", wine ? wine : "", mostRuns);
    std::fflush(stdout);
    TMemoWindow window;

    const std::string page = bench::TTextSource(Seed).Page(LargePage);
    char what[80];
    std::snprintf(what, sizeof what, "flip to a 10 MiB page of memo text (%.1f M characters)",
                  MillionCharacters(page));
    TPageRows pageRows{{what, {}},
                       {"first key at the start of the 10 MiB page", {}},
                       {"Ctrl+Z of that key", {}},
                       {"flip back from it, storing the page with the key", {}}};
    const auto caretAsShown = [] {}; // the page comes in with the caret at its start
    Measure(window, page, caretAsShown, mostRuns, pageRows);
    Print(pageRows);
    TRow recordFirst{"the memo's own undo record of that key (first after flip)", {}};
    TRow recordNext{"the memo's own undo record of a key after it", {}};
    MeasureRecord(page, mostRuns, recordFirst, recordNext);
    Print(recordFirst);
    Print(recordNext);
    std::fflush(stdout);

    const std::string line = bench::UnbrokenLine(LongLineBytes, Seed);
    TPageRows lineRows{{"flip to a 1 MB line without break points", {}},
                       {"a key in the middle of the 1 MB line", {}},
                       {"Ctrl+Z of that key", {}},
                       {"flip back from it, storing the line with the key", {}}};
    const auto caretInTheMiddle = [&] { window.Memo().SelectBytes(LongLineBytes / 2, LongLineBytes / 2); };
    Measure(window, line, caretInTheMiddle, mostRuns, lineRows);
    Print(lineRows);
    TRow linePaste{"paste of the 1 MB line into a short page (Ctrl+V)", {}};
    MeasurePaste(window, line, mostRuns, linePaste);
    Print(linePaste);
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
