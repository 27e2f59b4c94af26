#include "Checks.h"

#include "TStringList.h"
#include "iMemo.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view SeparatorLine = "\x01\r\n";
// Splits the input into raw pages for the formatting check; any byte would do.
constexpr char RawPageBreak = '\x02';
// Of the legacy files, one in this many is also read and written back by a store.
constexpr size_t StoreSample = 16;

// The file's text as the page file's reading rules see it, written from those rules rather
// than from the code: cut at the first NUL, every line end (CR LF, lone CR, LF) made CR LF,
// a last line without one given one.
std::string NormalizedText(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += LineEnd;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    if (!text.empty() && text.back() != '\r' && text.back() != '\n')
        out += LineEnd;
    return out;
}

bool EndsWithSeparatorLine(std::string_view text)
{
    return text == SeparatorLine || (text.ends_with(SeparatorLine) &&
                                     text.substr(0, text.size() - SeparatorLine.size()).ends_with(LineEnd));
}

// Pages taken straight from the bytes, with no regard to lines, as a caller might hand them in.
std::vector<std::string> RawPages(std::string_view bytes)
{
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t brk; (brk = bytes.find(RawPageBreak, start)) != std::string_view::npos; start = brk + 1)
        pages.emplace_back(bytes.substr(start, brk - start));
    pages.emplace_back(bytes.substr(start));
    return pages;
}

// The fuzzer's input is a plan of piece lengths and then a page file's text: the low four
// bits of the first byte count the plan's bytes that follow, each one piece length. The text
// is fed in pieces of those lengths, taken in turn and again from the start until the text
// runs out, so the fuzzer chooses where every piece ends.
struct TPieceInput {
    std::string_view plan;
    std::string_view text;

    explicit TPieceInput(std::string_view input)
    {
        constexpr unsigned PlanCountMask = 0x0F;
        if (input.empty())
            return;
        const size_t count =
            std::min<size_t>(static_cast<unsigned char>(input[0]) & PlanCountMask, input.size() - 1);
        plan = input.substr(1, count);
        text = input.substr(1 + count);
    }
};

// The pages as the program reads them, piece by piece, taking the pages finished after each
// piece. Every piece goes through one buffer
// that is scribbled over and, under AddressSanitizer, poisoned once the piece is fed, as the
// program's read buffer is overwritten by the next read: a view into a piece kept past its
// call then reads garbage or is reported at once.
std::vector<std::string> ReadInPieces(const TPieceInput& input)
{
    constexpr char Scribble = '\x5A';
    const bool anyLength = std::ranges::any_of(input.plan, [](char c) { return c != 0; });
    std::vector<char> buffer(std::max<size_t>(input.text.size(), 1));
    TPageReader reader;
    std::vector<std::string> pages;
    size_t at = 0;
    for (size_t i = 0; at < input.text.size() || i < input.plan.size(); ++i) {
        const size_t rest = input.text.size() - at;
        // A plan of zeros only is used once; then the rest comes in one piece.
        const bool planned = !input.plan.empty() && (i < input.plan.size() || anyLength);
        const size_t length =
            planned ? std::min<size_t>(static_cast<unsigned char>(input.plan[i % input.plan.size()]), rest)
                    : rest;
        ASAN_UNPOISON_MEMORY_REGION(buffer.data(), buffer.size());
        std::copy_n(input.text.data() + at, length, buffer.data());
        reader.Feed(std::string_view(buffer.data(), length));
        std::ranges::move(reader.TakePages(), std::back_inserter(pages));
        std::fill_n(buffer.data(), length, Scribble);
        ASAN_POISON_MEMORY_REGION(buffer.data(), buffer.size());
        at += length;
    }
    ASAN_UNPOISON_MEMORY_REGION(buffer.data(), buffer.size());
    std::ranges::move(reader.Finish(), std::back_inserter(pages));
    return pages;
}

// A folder of the process's own for the page file the store reads, removed at the end.
struct TStoreFolder {
    std::string path;
    TStoreFolder()
    {
        // The system's folder for temporary files (TMPDIR where it is set), under a name no
        // one has taken.
        constexpr int Attempts = 100;
        std::random_device seed;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < Attempts && path.empty(); ++attempt) {
            const std::filesystem::path folder = base / ("pagememo-fuzz-" + std::to_string(seed()));
            std::error_code error;
            if (std::filesystem::create_directory(folder, error)) {
                std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
                path = folder.string() + "/";
            }
        }
        if (path.empty())
            throw TPropertyViolation("a folder for the page file can be made");
    }
    ~TStoreFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::string& StoreFolder()
{
    static const TStoreFolder folder;
    return folder.path;
}

// The store on the file, flipped through every page without an edit, writes back exactly the
// pages it read, in the file's own encoding (a legacy file's bytes are never re-encoded), and
// whatever encoding it settles on gives every page's characters back when it encodes them.
void CheckUnchangedStore(std::string_view input, const std::vector<std::string>& pages)
{
    const std::string file = StoreFolder() + "pagememo.dat";
    // A plain write: the store's reading is under test, and a flush each run would only slow
    // the fuzzer.
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
        if (!out.flush())
            throw TPropertyViolation("the page file can be written");
    }
    TStringList editor;
    TMemoList store(editor, file);
    const int count = store.PageCount();
    Require(static_cast<size_t>(count) == pages.size(), "the store reads the pages of the file");
    for (int i = 1; i <= count; ++i)
        (void)store.SelectPage(i % count);
    Require(store.FileText() == FormatPages(pages), "an unchanged store writes every byte back");
    const TEncoding& encoding = store.Encoding();
    for (int i = 0; i < count; ++i) {
        const std::string& text = store.PageText(i);
        std::string bytes;
        if (!encoding.Encode(text, bytes))
            continue; // a byte that stands for no character: only UTF-8 keeps it as it is
        std::string again;
        encoding.Decode(bytes, again);
        Require(again == text, "a page's characters encoded read back as the same characters");
    }
}

} // namespace

namespace {

void CheckPageFile(const uint8_t* data, size_t size, size_t storeSample)
{
    const TPieceInput pieces(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string_view input = pieces.text;

    const std::vector<std::string> pages = ParsePages(input);
    Require(!pages.empty(), "a page file gives at least one page");
    Require(ReadInPieces(pieces) == pages, "the pages read in pieces are the pages read in one");

    // Nothing is dropped, reordered or altered: writing the pages back gives the file's lines
    // with CR LF endings, closed by a separator line when the last page was still open.
    const std::string text = FormatPages(pages);
    std::string expected = NormalizedText(input);
    if (!EndsWithSeparatorLine(expected))
        expected += SeparatorLine;
    Require(text == expected, "written pages are the file's lines, closed by a separator");

    Require(ParsePages(text) == pages, "written pages read back as the same pages");

    const std::string once = FormatPages(ParsePages(FormatPages(RawPages(input))));
    Require(FormatPages(ParsePages(once)) == once, "formatting read pages is stable");

    // A legacy file's pages read as characters that the code page writes back as characters
    // that read the same.
    TEncodingGuess guess;
    guess.Feed(input);
    guess.Finish();
    const TEncoding& encoding = guess.Encoding();
    if (encoding.IsUtf8())
        return;
    for (const std::string& page : pages) {
        std::string characters, written, reread;
        encoding.Decode(page, characters);
        Require(encoding.Encode(characters, written), "a legacy page's characters are all the code page's");
        encoding.Decode(written, reread);
        Require(reread == characters, "a legacy page's characters written read back the same");
    }
    // The store reads a file through a thread and a megabyte's buffer, twenty times slower
    // than all the checks above: it is run on the files it keeps in their own bytes, the
    // legacy ones, and of those while fuzzing on one in StoreSample, chosen by the bytes so
    // that a run repeats.
    if (std::hash<std::string_view>{}(input) % storeSample == 0)
        CheckUnchangedStore(input, pages);
}

} // namespace

void CheckPageFile(const uint8_t* data, size_t size)
{
    CheckPageFile(data, size, StoreSample);
}

void CheckPageFileAndStore(const uint8_t* data, size_t size)
{
    CheckPageFile(data, size, 1);
}
