// Feeds every file of a seed corpus to one of the fuzz checks, so the corpus runs as an
// ordinary test in every build: CorpusReplay pagefile|inifile <folder>.

#include "Checks.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

using TCheck = void (*)(const uint8_t*, size_t);

// An unknown name gives nullptr, which main answers with the usage text.
TCheck CheckNamed(std::string_view name)
{
    if (name == "pagefile")
        return CheckPageFileAndStore;
    if (name == "inifile")
        return CheckIniFile;
    return nullptr;
}

std::vector<uint8_t> Bytes(const std::filesystem::path& file)
{
    // Binary mode matters because a text stream on Windows would turn CR LF into LF before the
    // check saw it.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv)
{
    const TCheck check = argc == 3 ? CheckNamed(argv[1]) : nullptr;
    // A non-null check implies argc is 3, so argv[2] is read only when it was given.
    if (!check || !std::filesystem::is_directory(argv[2])) {
        std::fprintf(stderr, "usage: %s pagefile|inifile <corpus folder>\n", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(argv[2]))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    // Directory iteration has no specified order; sorting makes runs report in the same order.
    std::ranges::sort(files);

    int failures = 0;
    for (const auto& file : files) {
        const std::vector<uint8_t> bytes = Bytes(file);
        // Catching inside the loop lets the remaining files run after a failure.
        try {
            check(bytes.data(), bytes.size());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", file.string().c_str(), e.what());
            ++failures;
        }
    }
    std::printf("%zu inputs, %d failed\n", files.size(), failures);
    // An empty corpus counts as failure, since nothing was checked.
    return (files.empty() || failures > 0) ? 1 : 0;
}
