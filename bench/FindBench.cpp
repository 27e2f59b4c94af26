// Finding a word across the pages of a 100 MiB page file of 10,000 pages, from the first page:
// a word that stands only on the last page, and one that stands nowhere. Each is timed through
// the page store (TMemoList::Find) and against a plain floor over the same pages:
//   an ASCII word, case ignored, against memmem (which neither folds case nor width) page by
//   page, and once over the whole file's bytes in one piece;
//   a Japanese word written in half-width katakana, width folded, against a plain loop that
//   folds every character of the text and compares the word at each one, and against memmem
//   with the word as the page holds it;
// and the worst case for a matcher that tries the word at every place: a word that repeats
// itself over 3 MB that nearly match it everywhere ("00 " x 300 + "01" over "00 00 00 ..."),
// forward and backward, and the same in kana written in half-width forms, each against memmem
// with the word as the text holds it over the same bytes.

#include "BenchFolder.h"
#include "BenchText.h"
#include "TStringList.h"
#include "iFind.h"
#include "iMemo.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

constexpr uint64_t Seed = 0x9E3779B97F4A7C15u;
constexpr size_t FileBytes = 100 * bench::MiB;
constexpr size_t Pages = 10000;
constexpr std::string_view AsciiWord = "zebra";
constexpr std::string_view AsciiMissing = "quagga";
constexpr std::string_view JapaneseOnPage = "ガイドブック";
constexpr std::string_view JapaneseWord = "ｶﾞｲﾄﾞﾌﾞｯｸ"; // the same word in half-width forms
constexpr std::string_view JapaneseMissing = "ｶﾞｲﾄﾞﾏｯﾌﾟ";
constexpr std::string_view JapaneseMissingHeld = "ガイドマップ"; // as a page would hold it

constexpr size_t RepetitiveBytes = 3 * 1000 * 1000;
constexpr size_t RepetitiveTimes = 300;

std::string Repeat(std::string_view piece, size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

struct TRepetitive {
    std::string text; // nearly the word at every place
    std::string word; // as typed
    std::string held; // the word as the text would hold it
};

const TRepetitive& AsciiRepetitive()
{
    static const TRepetitive r{Repeat("00 ", RepetitiveBytes / 3), Repeat("00 ", RepetitiveTimes) + "01",
                               Repeat("00 ", RepetitiveTimes) + "01"};
    return r;
}

const TRepetitive& KanaRepetitive()
{
    static const TRepetitive r{Repeat("ガ", RepetitiveBytes / 3), Repeat("ｶﾞ", RepetitiveTimes) + "ｷ",
                               Repeat("ガ", RepetitiveTimes) + "キ"};
    return r;
}

struct TFixture {
    bench::TBenchFolder folder;
    TStringList editor;
    std::unique_ptr<TMemoList> store;
    std::string text; // the page file's bytes in one piece
};

// The store over the page file, its last page holding the two words, made once.
TFixture& Fixture()
{
    static TFixture f;
    if (!f.store) {
        std::string& text = f.text;
        text = bench::TTextSource(Seed).PageFile(FileBytes, Pages);
        const size_t lastSeparator = text.size() - bench::SeparatorLine.size();
        text.insert(lastSeparator, std::string(AsciiWord) + " " + std::string(JapaneseOnPage) + "\r\n");
        f.store = std::make_unique<TMemoList>(f.editor, f.folder.Write("find.dat", text));
        if (f.store->PageCount() != static_cast<int>(Pages))
            throw std::runtime_error("unexpected page count");
    }
    return f;
}

TMemoList& Store()
{
    return *Fixture().store;
}

void Find(benchmark::State& state, std::string_view word, int expectedPage)
{
    TMemoList& store = Store();
    for (auto _ : state) {
        const TFindPattern pattern(word, TCaseSense::Ignore);
        const std::optional<TFound> found = store.Find(pattern, TFindDirection::Forward, 0);
        if ((found ? found->Page : -1) != expectedPage)
            throw std::runtime_error("wrong result");
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(FileBytes));
}

int FloorMemmem(std::string_view word)
{
    TMemoList& store = Store();
    for (int page = 0; page < store.PageCount(); ++page) {
        const std::string& text = store.PageText(page);
        if (memmem(text.data(), text.size(), word.data(), word.size()))
            return page;
    }
    return -1;
}

// The least any search can do: memmem over the page file's bytes in one piece.
int FloorMemmemWhole(std::string_view word)
{
    const std::string& text = Fixture().text;
    return memmem(text.data(), text.size(), word.data(), word.size()) ? static_cast<int>(Pages) - 1 : -1;
}

// The plain way to find a folded word: decode and fold every character of the text and, at
// each one, compare the word's folded characters with those that follow.
size_t DecodeFolded(std::string_view text, size_t at, char32_t& c)
{
    const auto b = static_cast<unsigned char>(text[at]);
    const size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (at + length > text.size()) {
        c = 0xFFFFFFFFu;
        return 1;
    }
    c = length == 1 ? b : b & (0xFFu >> (length + 1));
    for (size_t i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
    c = FoldCharacter(c, TCaseSense::Ignore);
    return length;
}

int FloorFoldingLoop(std::string_view word)
{
    std::u32string folded;
    for (size_t at = 0; at < word.size();) {
        char32_t c;
        at += DecodeFolded(word, at, c);
        // The half-width sound mark joins the kana before it, as the search treats it.
        if ((c == 0x309B || c == 0x309C) && !folded.empty())
            folded.back() += c == 0x309B ? 1 : 2;
        else
            folded += c;
    }
    TMemoList& store = Store();
    for (int page = 0; page < store.PageCount(); ++page) {
        const std::string& text = store.PageText(page);
        for (size_t at = 0; at < text.size();) {
            char32_t c;
            const size_t length = DecodeFolded(text, at, c);
            if (c == folded[0]) {
                size_t next = at + length;
                size_t k = 1;
                for (; k < folded.size() && next < text.size(); ++k) {
                    char32_t d;
                    next += DecodeFolded(text, next, d);
                    if (d != folded[k])
                        break;
                }
                if (k == folded.size())
                    return page;
            }
            at += length;
        }
    }
    return -1;
}

// Searches the whole of a repetitive text, where the word stands nowhere.
void FindRepetitive(benchmark::State& state, const TRepetitive& r, TFindDirection direction)
{
    const TFindPattern pattern(r.word, TCaseSense::Ignore);
    for (auto _ : state) {
        const std::optional<TMatch> found =
            direction == TFindDirection::Forward ? pattern.FindNext(r.text) : pattern.FindLast(r.text);
        if (found)
            throw std::runtime_error("wrong result");
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(r.text.size()));
}

void FloorRepetitive(benchmark::State& state, const TRepetitive& r)
{
    for (auto _ : state) {
        const void* found = memmem(r.text.data(), r.text.size(), r.held.data(), r.held.size());
        if (found)
            throw std::runtime_error("wrong floor result");
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(r.text.size()));
}

void Floor(benchmark::State& state, int (*floor)(std::string_view), std::string_view word, int expectedPage)
{
    Store();
    for (auto _ : state) {
        if (floor(word) != expectedPage)
            throw std::runtime_error("wrong floor result");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(FileBytes));
}

constexpr int LastPage = static_cast<int>(Pages) - 1;

// clang-format off
void FindAsciiLast(benchmark::State& state) { Find(state, AsciiWord, LastPage); }
void FloorAsciiLast(benchmark::State& state) { Floor(state, FloorMemmem, AsciiWord, LastPage); }
void FloorAsciiLastWhole(benchmark::State& state) { Floor(state, FloorMemmemWhole, AsciiWord, LastPage); }
void FindAsciiNone(benchmark::State& state) { Find(state, AsciiMissing, -1); }
void FloorAsciiNone(benchmark::State& state) { Floor(state, FloorMemmem, AsciiMissing, -1); }
void FindJapaneseLast(benchmark::State& state) { Find(state, JapaneseWord, LastPage); }
void FloorJapaneseLast(benchmark::State& state) { Floor(state, FloorFoldingLoop, JapaneseOnPage, LastPage); }
void FloorJapaneseLastMemmem(benchmark::State& state) { Floor(state, FloorMemmem, JapaneseOnPage, LastPage); }
void FindJapaneseNone(benchmark::State& state) { Find(state, JapaneseMissing, -1); }
void FloorJapaneseNone(benchmark::State& state) { Floor(state, FloorFoldingLoop, JapaneseMissing, -1); }
void FloorJapaneseNoneMemmem(benchmark::State& state) { Floor(state, FloorMemmem, JapaneseMissingHeld, -1); }
void FindRepetitiveForward(benchmark::State& state) { FindRepetitive(state, AsciiRepetitive(), TFindDirection::Forward); }
void FindRepetitiveBackward(benchmark::State& state) { FindRepetitive(state, AsciiRepetitive(), TFindDirection::Backward); }
void FloorRepetitive(benchmark::State& state) { FloorRepetitive(state, AsciiRepetitive()); }
void FindRepetitiveKana(benchmark::State& state) { FindRepetitive(state, KanaRepetitive(), TFindDirection::Forward); }
void FloorRepetitiveKana(benchmark::State& state) { FloorRepetitive(state, KanaRepetitive()); }
// clang-format on

} // namespace

BENCHMARK(FindAsciiLast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FloorAsciiLast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FloorAsciiLastWhole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindAsciiNone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FloorAsciiNone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindJapaneseLast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FloorJapaneseLast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindJapaneseNone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FloorJapaneseNone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FloorJapaneseLastMemmem)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FloorJapaneseNoneMemmem)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindRepetitiveForward)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindRepetitiveBackward)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FloorRepetitive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindRepetitiveKana)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FloorRepetitiveKana)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
