// Writes a page file of a given size and page count for the start-up measurements:
//   pm_pagefile OUT BYTES PAGES

#include "BenchText.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUT BYTES PAGES\n", argv[0]);
        return 2;
    }
    const size_t bytes = std::strtoull(argv[2], nullptr, 10);
    const size_t pages = std::strtoull(argv[3], nullptr, 10);
    if (pages == 0 || bytes < pages * 16) {
        std::fprintf(stderr, "%s: too few bytes for %zu pages\n", argv[0], pages);
        return 2;
    }
    constexpr uint64_t Seed = 0x9E3779B97F4A7C15u;
    const std::string file = bench::TTextSource(Seed).PageFile(bytes, pages);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
