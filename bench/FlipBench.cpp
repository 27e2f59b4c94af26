// A page flip with the real editor: the store takes the shown page's text from the memo and
// puts the other page in, then the window repaints. The floor is the least a Qt editor does
// for the same flip: one setPlainText of the other text and one toPlainText to read it back,
// then the same repaint.
//
// Arguments are the page size in KiB. Both windows are shown on the offscreen platform, at
// the main window's memo size, in the main window's font.

#include "BenchFolder.h"
#include "BenchText.h"
#include "TApplication.h"
#include "TMemo.h"
#include "TPanel.h"
#include "iMemo.h"
#include "qt/Widgets.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFont>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <array>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

// The memo's size inside the main window at its design size, and the main window's font.
constexpr int MemoWidth = 229;
constexpr int MemoHeight = 238;
constexpr int FontPixels = 13;
constexpr const char* FontName = "ＭＳ ゴシック";
constexpr uint64_t SeedA = 0x9E3779B97F4A7C15u;
constexpr uint64_t SeedB = 0xD1B54A32D192ED03u;
constexpr double MinSeconds = 1.5;

size_t PageBytes(const benchmark::State& state)
{
    return static_cast<size_t>(state.range(0)) * bench::KiB;
}

std::array<std::string, 2> Pages(size_t bytes)
{
    return {bench::TTextSource(SeedA).Page(bytes), bench::TTextSource(SeedB).Page(bytes)};
}

QFont MainFont()
{
    QFont font(QString::fromUtf8(FontName));
    font.setPixelSize(FontPixels);
    return font;
}

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A shown top-level window holding the memo, as the main window holds it.
struct TMemoWindow {
    TMemoWindow() : window(nullptr, "window"), memo(new TMemo(&window, "memBody"))
    {
        Widget(window).setFont(MainFont());
        EditorOf(*memo)->setFont(MainFont());
        memo->SetDesignSize(MemoWidth, MemoHeight);
        memo->SetAlign(TAlign::Client);
        Widget(window).setWindowFlags(Qt::FramelessWindowHint);
        Widget(window).resize(MemoWidth, MemoHeight);
        Widget(window).show();
        Settle();
    }
    TPanel window;
    TMemo* memo;
};

// A page file of the two pages, and the store over the memo with the first page shown.
struct TStoreSetup {
    explicit TStoreSetup(size_t bytes)
    {
        const std::array<std::string, 2> pages = Pages(bytes);
        path = folder.Write("flip.dat", FormatPages({pages[0], pages[1]}));
        store = std::make_unique<TMemoList>(shown.memo->Lines(), path);
        Settle();
    }
    bench::TBenchFolder folder;
    std::string path;
    TMemoWindow shown;
    std::unique_ptr<TMemoList> store;
};

void SetBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(PageBytes(state)));
}

void Flip(benchmark::State& state)
{
    TStoreSetup setup(PageBytes(state));
    for (auto _ : state) {
        setup.store->SelectPage(1 - setup.store->Current());
        QCoreApplication::processEvents();
    }
    SetBytes(state);
}

void FloorFlip(benchmark::State& state)
{
    QWidget window;
    window.setFont(MainFont());
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.resize(MemoWidth, MemoHeight);
    auto* editor = new QPlainTextEdit(&window);
    editor->setFont(MainFont());
    editor->setGeometry(0, 0, MemoWidth, MemoHeight);
    window.show();
    std::array<QString, 2> texts;
    const std::array<std::string, 2> pages = Pages(PageBytes(state));
    for (size_t i = 0; i < texts.size(); ++i) {
        texts[i] = QString::fromUtf8(pages[i].data(), static_cast<qsizetype>(pages[i].size()));
        texts[i].replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    editor->setPlainText(texts[0]);
    Settle();
    size_t next = 1;
    for (auto _ : state) {
        editor->setPlainText(texts[next]);
        const QString back = editor->toPlainText();
        benchmark::DoNotOptimize(back.size());
        QCoreApplication::processEvents();
        next = 1 - next;
    }
    SetBytes(state);
}

// A share of the page's bytes, printed for scripts/bench.sh as "share NAME/SIZE value" (the
// CSV output takes user counters only when every benchmark of the program has the same).
void SetShare(const benchmark::State& state, const char* name, double share)
{
    std::fprintf(stderr, "share %s/%lld %g\n", name, static_cast<long long>(state.range(0)), share);
}

// The heap in use, in bytes, large blocks (which the allocator maps on their own) included.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A flip as the main window makes it, the memo told which page comes: after the first round
// both pages keep their documents, and a flip turns the editor from one to the other.
// "kept_heap" is what the page left holds while it is kept (its document, its lines laid
// out once shown), and what the page shown gained by its turns, as a share of a page's bytes.
void KeptFlip(benchmark::State& state)
{
    TStoreSetup setup(PageBytes(state));
    TMemo& memo = *setup.shown.memo;
    const auto flip = [&] {
        const int next = 1 - setup.store->Current();
        memo.SetPage(next);
        setup.store->SelectPage(next);
        QCoreApplication::processEvents();
    };
    const size_t alone = HeapInUse();
    flip();
    flip();
    const size_t kept = HeapInUse();
    for (auto _ : state)
        flip();
    SetBytes(state);
    SetShare(state, "kept_heap",
             (kept > alone ? static_cast<double>(kept - alone) : 0.0) /
                 static_cast<double>(PageBytes(state)));
}

// The two halves of a flip, to see where the time goes.
void PartStore(benchmark::State& state)
{
    TStoreSetup setup(PageBytes(state));
    for (auto _ : state)
        setup.store->StoreCurrent();
    SetBytes(state);
}

void PartShow(benchmark::State& state)
{
    TStoreSetup setup(PageBytes(state));
    for (auto _ : state) {
        setup.store->ShowCurrent();
        QCoreApplication::processEvents();
    }
    SetBytes(state);
}

// One line of `bytes` bytes: hex digits with no place to break (kind 0), or words (kind 1).
constexpr int64_t Unbroken = 0;
constexpr int64_t Words = 1;
constexpr size_t ThousandBytes = 1000;

std::string LongLine(int64_t kind, size_t bytes)
{
    if (kind == Unbroken)
        return bench::UnbrokenLine(bytes, SeedA);
    constexpr std::string_view Word = "word ";
    std::string line;
    line.reserve(bytes + 2);
    while (line.size() < bytes)
        line += Word.substr(0, std::min(Word.size(), bytes - line.size()));
    return line + "\r\n";
}

// A store over a short first page and a second page of one long line.
struct TLongLineSetup {
    explicit TLongLineSetup(const benchmark::State& state)
    {
        const size_t bytes = static_cast<size_t>(state.range(1)) * ThousandBytes;
        path = folder.Write("long.dat", FormatPages({"short page\r\n", LongLine(state.range(0), bytes)}));
        store = std::make_unique<TMemoList>(shown.memo->Lines(), path);
        Settle();
    }
    bench::TBenchFolder folder;
    std::string path;
    TMemoWindow shown;
    std::unique_ptr<TMemoList> store;
};

// A flip from a short page to the page of one long line, repaint included.
void LongLineFlip(benchmark::State& state)
{
    TLongLineSetup setup(state);
    for (auto _ : state) {
        state.PauseTiming();
        setup.store->SelectPage(0);
        Settle();
        state.ResumeTiming();
        setup.store->SelectPage(1);
        QCoreApplication::processEvents();
    }
}

// One key typed at the start of the long line, repaint included.
void LongLineType(benchmark::State& state)
{
    TLongLineSetup setup(state);
    setup.store->SelectPage(1);
    Settle();
    QPlainTextEdit* editor = EditorOf(*setup.shown.memo);
    editor->setFocus();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(editor, &release);
        QCoreApplication::processEvents();
    }
}

void TypeKey(QWidget* editor)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(editor, &release);
    QCoreApplication::processEvents();
}

// The first key typed on the first page as the store shows it, with the caret where the page
// puts it (its start), repaint included; "heap_growth" is what the key left allocated, as a
// share of the page's bytes.
void FirstKey(benchmark::State& state)
{
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto setup = std::make_unique<TStoreSetup>(PageBytes(state));
        QPlainTextEdit* editor = EditorOf(*setup->shown.memo);
        editor->setFocus();
        Settle();
        const size_t before = HeapInUse();
        state.ResumeTiming();
        TypeKey(editor);
        state.PauseTiming();
        const size_t after = HeapInUse();
        growth += after > before ? static_cast<double>(after - before) : 0.0;
        setup.reset();
        state.ResumeTiming();
    }
    SetShare(state, "heap_growth",
             growth / static_cast<double>(state.iterations()) / static_cast<double>(PageBytes(state)));
}

// The same first key on a plain QPlainTextEdit of the same size and font that took the page
// by one setPlainText once shown.
void FloorFirstKey(benchmark::State& state)
{
    const std::string page = Pages(PageBytes(state))[0];
    QString text = QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<QWidget>();
        window->setFont(MainFont());
        window->setWindowFlags(Qt::FramelessWindowHint);
        window->resize(MemoWidth, MemoHeight);
        auto* editor = new QPlainTextEdit(window.get());
        editor->setFont(MainFont());
        editor->setGeometry(0, 0, MemoWidth, MemoHeight);
        window->show();
        Settle();
        editor->setPlainText(text);
        editor->setFocus();
        Settle();
        const size_t before = HeapInUse();
        state.ResumeTiming();
        TypeKey(editor);
        state.PauseTiming();
        const size_t after = HeapInUse();
        growth += after > before ? static_cast<double>(after - before) : 0.0;
        window.reset();
        state.ResumeTiming();
    }
    SetShare(state, "heap_growth",
             growth / static_cast<double>(state.iterations()) / static_cast<double>(PageBytes(state)));
}

void FirstKeys(benchmark::internal::Benchmark* b)
{
    // Every iteration is a fresh window and page, so a few of them make a repetition.
    b->Arg(10)->Arg(10240)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
}

void LongLines(benchmark::internal::Benchmark* b)
{
    // Lines of 1 MB and 10 MB, without break points and of words.
    b->ArgNames({"words", "kB"})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    for (const int64_t kilobytes : {1000, 10000})
        for (const int64_t kind : {Unbroken, Words})
            b->Args({kind, kilobytes});
}

void Sizes(benchmark::internal::Benchmark* b)
{
    // A 10 MiB flip takes most of a second: a longer minimum time gives each repetition
    // more than one of them.
    b->Arg(10)->Arg(1024)->Arg(10240)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(MinSeconds);
}

} // namespace

BENCHMARK(Flip)->Apply(Sizes);
BENCHMARK(FloorFlip)->Apply(Sizes);
BENCHMARK(KeptFlip)->Apply(Sizes);
BENCHMARK(PartStore)->Apply(Sizes);
BENCHMARK(PartShow)->Apply(Sizes);
BENCHMARK(FirstKey)->Apply(FirstKeys);
BENCHMARK(FloorFirstKey)->Apply(FirstKeys);
BENCHMARK(LongLineFlip)->Apply(LongLines);
BENCHMARK(LongLineType)->Apply(LongLines);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TApplication app(argc, argv, "pagememo");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
