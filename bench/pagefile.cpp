// Writes a page file of a given size and page count for the start-up measurements:
//   pm_pagefile OUT BYTES PAGES
// or a legacy page file in code page 932 of about that size and the same pages in UTF-8:
//   pm_pagefile OUT BYTES PAGES cp932 UTF8OUT

#include "BenchText.h"
#include "TEncoding.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool Write(const char* path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        std::fprintf(stderr, "pm_pagefile: cannot write %s\n", path);
    return static_cast<bool>(out);
}

std::string InCp932(const std::string& text)
{
    std::string bytes;
    if (!Cp932Encoding().Encode(text, bytes)) {
        std::fprintf(stderr, "pm_pagefile: the text holds a character code page 932 does not\n");
        std::exit(1);
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    const bool legacy = argc == 6 && std::string(argv[4]) == "cp932";
    if (argc != 4 && !legacy) {
        std::fprintf(stderr, "usage: %s OUT BYTES PAGES [cp932 UTF8OUT]\n", argv[0]);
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
    if (!legacy)
        return Write(argv[1], file) ? 0 : 1;
    // The UTF-8 text is made long enough that its code-page form comes to the size asked for.
    const double ratio = static_cast<double>(InCp932(file).size()) / static_cast<double>(file.size());
    const std::string utf8 =
        bench::TTextSource(Seed).PageFile(static_cast<size_t>(static_cast<double>(bytes) / ratio), pages);
    return Write(argv[1], InCp932(utf8)) && Write(argv[5], utf8) ? 0 : 1;
}
