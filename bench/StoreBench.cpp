// The page store's load and save of whole page files, against the least a program can do with
// the same bytes: read them and find the lines; write them and flush them to disk.
//
// Arguments are the file size in MiB; every file holds 100 pages per MiB (10,000 pages for
// 100 MiB), the pages of memo-like lines. Times are wall-clock: the saves wait for the disk.
//
// The program loads its pages once, in a fresh process, where every buffer is new memory
// that the kernel must fault in. A loop that loads again and again would reuse freed memory
// instead (malloc raises its mmap threshold after the first large free), which hides that
// cost for files up to 32 MiB but not beyond and so would also skew the growth from 10 to
// 100 MiB. main() therefore pins malloc's thresholds at their start values, so every
// iteration, of the store and of the floors alike, pays for fresh memory as the program does.

#include "BenchFolder.h"
#include "BenchText.h"
#include "Files.h"
#include "TEncoding.h"
#include "TStringList.h"
#include "iMemo.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

constexpr size_t PagesPerMiB = 100;
constexpr uint64_t Seed = 0x9E3779B97F4A7C15u;
constexpr int MallocStartThreshold = 128 * 1024; // glibc's initial mmap and trim thresholds

bench::TBenchFolder& Folder()
{
    static bench::TBenchFolder folder;
    return folder;
}

size_t FileBytes(const benchmark::State& state)
{
    return static_cast<size_t>(state.range(0)) * bench::MiB;
}

// The page file's bytes for a size, made once.
const std::string& FileText(size_t bytes)
{
    static std::map<size_t, std::string> texts;
    auto it = texts.find(bytes);
    if (it == texts.end())
        it = texts.emplace(bytes, bench::TTextSource(Seed).PageFile(bytes, bytes / bench::MiB * PagesPerMiB))
                 .first;
    return it->second;
}

// The page file to load for a size, written once.
const std::string& LoadFile(size_t bytes)
{
    static std::map<size_t, std::string> paths;
    auto it = paths.find(bytes);
    if (it == paths.end())
        it = paths.emplace(bytes, Folder().Write("load-" + std::to_string(bytes) + ".dat", FileText(bytes)))
                 .first;
    return it->second;
}

// A legacy page file of about `bytes` bytes in code page 932 and the same pages in UTF-8: the
// UTF-8 text is made long enough that its code-page form comes to the size asked for.
struct TTwins {
    std::string legacy;
    std::string utf8;
};

std::string InCp932(const std::string& text)
{
    std::string bytes;
    if (!Cp932Encoding().Encode(text, bytes))
        throw std::runtime_error("the bench text holds a character code page 932 does not");
    return bytes;
}

const TTwins& Twins(size_t bytes)
{
    static std::map<size_t, TTwins> twins;
    auto it = twins.find(bytes);
    if (it == twins.end()) {
        const std::string& sample = FileText(bytes);
        const double ratio = static_cast<double>(InCp932(sample).size()) / static_cast<double>(sample.size());
        const auto utf8Bytes = static_cast<size_t>(static_cast<double>(bytes) / ratio);
        std::string utf8 = bench::TTextSource(Seed).PageFile(utf8Bytes, bytes / bench::MiB * PagesPerMiB);
        std::string legacy = InCp932(utf8);
        it = twins.emplace(bytes, TTwins{std::move(legacy), std::move(utf8)}).first;
    }
    return it->second;
}

void SetBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(FileBytes(state)));
}

// --- the page store ---

void Load(benchmark::State& state)
{
    const std::string& path = LoadFile(FileBytes(state));
    for (auto _ : state) {
        TStringList editor;
        TMemoList store(editor, path);
        benchmark::DoNotOptimize(store.PageCount());
    }
    SetBytes(state);
}

// The store's making alone: it returns once the first page is read and shown, the rest of
// the file still being read (that read is stopped, untimed, when the store goes).
void FirstPage(benchmark::State& state)
{
    const std::string& path = LoadFile(FileBytes(state));
    for (auto _ : state) {
        TStringList editor;
        auto store = std::make_unique<TMemoList>(editor, path);
        benchmark::DoNotOptimize(editor.Count());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    SetBytes(state);
}

// The whole read and split on the calling thread, then the first page into the editor: what
// the store's making did before the read went to the background, the yardstick for the time
// until every page is ready (Load).
void WholeReadFirst(benchmark::State& state)
{
    const std::string& path = LoadFile(FileBytes(state));
    for (auto _ : state) {
        TStringList editor;
        TPageReader reader;
        (void)ReadFileChunks(path, [&](std::string_view piece) { reader.Feed(piece); });
        const std::vector<std::string> pages = reader.Finish();
        editor.SetText(pages.front());
        benchmark::DoNotOptimize(pages.size());
    }
    SetBytes(state);
}

void Save(benchmark::State& state)
{
    const std::string path = Folder().Write("save.dat", FileText(FileBytes(state)));
    TStringList editor;
    TMemoList store(editor, path);
    // The rest of the file is read in the background; the first write would wait for it and
    // time the load as well (it is timed on its own, in Load).
    store.WaitUntilLoaded();
    for (auto _ : state)
        store.Close();
    SetBytes(state);
}

// The store's whole life in a run with no edit, as the program's start-up and exit: made (the
// first page shown), then closed (the rest of the file read, every page written back, durably).
// The second argument chooses the file: 1 the legacy one in code page 932, 0 the same pages in
// UTF-8.
void StartExit(benchmark::State& state)
{
    const TTwins& twins = Twins(FileBytes(state));
    const std::string& text = state.range(1) ? twins.legacy : twins.utf8;
    const std::string path = Folder().Write(state.range(1) ? "legacy.dat" : "utf8.dat", text);
    for (auto _ : state) {
        TStringList editor;
        TMemoList store(editor, path);
        benchmark::DoNotOptimize(editor.Count());
        store.Close();
    }
    // A label, not a counter: the CSV report wants every counter in every run.
    state.SetLabel(std::to_string(text.size() / bench::MiB) + " MiB");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// --- the floors ---

// Reads the whole file into one buffer, no copy on the way.
std::unique_ptr<char[]> ReadPlain(const std::string& path, size_t& size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        throw std::runtime_error("cannot open " + path);
    size = static_cast<size_t>(st.st_size);
    std::unique_ptr<char[]> data(new char[size]);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data.get() + done, size - done);
        if (n <= 0)
            throw std::runtime_error("cannot read " + path);
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return data;
}

void FloorLoad(benchmark::State& state)
{
    const std::string& path = LoadFile(FileBytes(state));
    for (auto _ : state) {
        size_t size = 0;
        const std::unique_ptr<char[]> data = ReadPlain(path, size);
        std::vector<std::string_view> lines;
        const char* p = data.get();
        const char* end = p + size;
        while (p < end) {
            const auto* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* stop = eol ? eol : end;
            lines.emplace_back(p, static_cast<size_t>(stop - p));
            p = stop + 1;
        }
        benchmark::DoNotOptimize(lines.data());
    }
    SetBytes(state);
}

void FloorSave(benchmark::State& state)
{
    const std::string& text = FileText(FileBytes(state));
    const std::string path = Folder().File("floor.dat");
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot create " + path);
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0)
                throw std::runtime_error("cannot write " + path);
            done += static_cast<size_t>(n);
        }
        if (::fsync(fd) != 0 || ::close(fd) != 0)
            throw std::runtime_error("cannot flush " + path);
    }
    SetBytes(state);
}

// --- the steps of a load and a save, to see where the time goes ---

// The file read piece by piece, as the store reads it, the pieces handed to nobody.
void PartRead(benchmark::State& state)
{
    const std::string& path = LoadFile(FileBytes(state));
    for (auto _ : state) {
        size_t bytes = 0;
        ReadFileChunks(path, [&](std::string_view piece) { bytes += piece.size(); });
        benchmark::DoNotOptimize(bytes);
    }
    SetBytes(state);
}

// The page reader fed the file's text in the pieces the store reads, the pages finished
// taken after each piece.
void PartFeed(benchmark::State& state)
{
    const std::string& text = FileText(FileBytes(state));
    for (auto _ : state) {
        TPageReader reader;
        size_t pages = 0;
        for (size_t at = 0; at < text.size(); at += ReadChunkSize) {
            reader.Feed(std::string_view(text).substr(at, ReadChunkSize));
            pages += reader.TakePages().size();
        }
        pages += reader.Finish().size();
        benchmark::DoNotOptimize(pages);
    }
    SetBytes(state);
}

// The page file's encoding told from its text, as the read tells it piece by piece: 0 the UTF-8
// file, 1 the legacy one of the same pages.
void PartGuess(benchmark::State& state)
{
    const TTwins& twins = Twins(FileBytes(state));
    const std::string_view text = state.range(1) ? twins.legacy : twins.utf8;
    for (auto _ : state) {
        TEncodingGuess guess;
        for (size_t at = 0; at < text.size(); at += ReadChunkSize)
            guess.Feed(text.substr(at, ReadChunkSize));
        guess.Finish();
        benchmark::DoNotOptimize(&guess.Encoding());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The list of views over the pages and their separator lines that a save writes.
std::vector<std::string_view> FileViews(const std::vector<std::string>& pages)
{
    constexpr std::string_view SeparatorLine = "\x01\r\n";
    std::vector<std::string_view> views;
    views.reserve(2 * pages.size());
    for (const std::string& page : pages) {
        views.emplace_back(page);
        views.emplace_back(SeparatorLine);
    }
    return views;
}

void PartViews(benchmark::State& state)
{
    const std::vector<std::string> pages = ParsePages(FileText(FileBytes(state)));
    for (auto _ : state)
        benchmark::DoNotOptimize(FileViews(pages));
    SetBytes(state);
}

// The durable replace of the file from that list, without joining it first.
void PartReplace(benchmark::State& state)
{
    const std::vector<std::string> pages = ParsePages(FileText(FileBytes(state)));
    const std::vector<std::string_view> views = FileViews(pages);
    const std::string path = Folder().File("replace.dat");
    for (auto _ : state)
        ReplaceFileDurably(path, views);
    SetBytes(state);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(Load)->Apply(Sizes);
BENCHMARK(FloorLoad)->Apply(Sizes);
BENCHMARK(FirstPage)->Apply(Sizes);
BENCHMARK(WholeReadFirst)->Apply(Sizes);
BENCHMARK(Save)->Apply(Sizes);
BENCHMARK(FloorSave)->Apply(Sizes);
BENCHMARK(StartExit)
    ->ArgNames({"mib", "legacy"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PartRead)->Apply(Sizes);
BENCHMARK(PartFeed)->Apply(Sizes);
BENCHMARK(PartViews)->Apply(Sizes);
BENCHMARK(PartGuess)
    ->ArgNames({"mib", "legacy"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PartReplace)->Apply(Sizes);

int main(int argc, char** argv)
{
    ::mallopt(M_MMAP_THRESHOLD, MallocStartThreshold);
    ::mallopt(M_TRIM_THRESHOLD, MallocStartThreshold);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
