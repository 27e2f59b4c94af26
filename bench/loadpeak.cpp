// Loads a page file the way the program does, waits for every page and prints how long that
// took; run under /usr/bin/time -v for the peak memory of a load:
//   pm_loadpeak FILE
// The store is dropped without a write, so the file and its folder stay as they were.

#include "TStringList.h"
#include "iMemo.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    TStringList editor;
    TMemoList store(editor, argv[1]);
    store.WaitUntilLoaded();
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    std::printf("%d pages ready in %.1f ms\n", store.PageCount(), elapsed.count());
    return 0;
}
