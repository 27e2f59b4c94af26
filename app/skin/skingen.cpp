// skingen: writes every skin picture as a BMP file into a folder.
//
//   skingen <folder> [<file name>...]
//
// The build names the files it expects after the folder; skingen refuses to run when they are
// not exactly the pictures it draws, so the build's list cannot drift from the code's.

#include "SkinPictures.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <system_error>

namespace {

bool WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "skingen: cannot write " << path.string() << ": " << std::strerror(errno) << "\n";
        return false;
    }
    return true;
}

bool ListsMatch(const std::set<std::string>& expected)
{
    std::set<std::string> drawn;
    for (const Skin::TSkinPicture& picture : Skin::SkinPictures())
        drawn.emplace(picture.FileName);
    if (expected == drawn)
        return true;
    std::cerr << "skingen: the build expects other pictures than are drawn:";
    for (const std::string& name : expected)
        if (!drawn.contains(name))
            std::cerr << " -" << name;
    for (const std::string& name : drawn)
        if (!expected.contains(name))
            std::cerr << " +" << name;
    std::cerr << "\n";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: skingen <folder> [<file name>...]\n";
        return 2;
    }
    if (argc > 2 && !ListsMatch(std::set<std::string>(argv + 2, argv + argc)))
        return 1;

    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::cerr << "skingen: cannot create " << folder.string() << ": " << error.message() << "\n";
        return 1;
    }
    const auto pictures = Skin::SkinPictures();
    const bool written =
        std::all_of(pictures.begin(), pictures.end(), [&](const Skin::TSkinPicture& picture) {
            return WriteFile(folder / picture.FileName, Skin::EncodeBmp(picture.Draw()));
        });
    return written ? 0 : 1;
}
