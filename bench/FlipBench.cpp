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

#include <benchmark/benchmark.h>

#include <QFont>
#include <QPlainTextEdit>

#include <array>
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
        window.setFont(MainFont());
        memo->Editor()->setFont(MainFont());
        memo->SetDesignSize(MemoWidth, MemoHeight);
        memo->SetAlign(TAlign::Client);
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.resize(MemoWidth, MemoHeight);
        window.show();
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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(PageBytes(state)));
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

void Sizes(benchmark::internal::Benchmark* b)
{
    // A 10 MiB flip takes most of a second: a longer minimum time gives each repetition
    // more than one of them.
    b->Arg(10)->Arg(1024)->Arg(10240)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(MinSeconds);
}

} // namespace

BENCHMARK(Flip)->Apply(Sizes);
BENCHMARK(FloorFlip)->Apply(Sizes);
BENCHMARK(PartStore)->Apply(Sizes);
BENCHMARK(PartShow)->Apply(Sizes);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
