// icowrap: wraps the application icon's BMP file (24 bits, as skingen writes it) into an ICO
// file, for the Windows program's icon resource.
//
//   icowrap <icon.bmp> <icon.ico>
//
// The icon holds the one picture as it is: its pixels, and a mask that shows every one.

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

uint32_t Read32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

void Put(std::string& out, uint32_t value, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: icowrap <icon.bmp> <icon.ico>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t FileHeader = 14;
    constexpr size_t InfoHeader = 40;
    if (bmp.size() < FileHeader + InfoHeader || bmp.compare(0, 2, "BM") != 0) {
        std::cerr << "icowrap: " << argv[1] << " is no BMP file\n";
        return 1;
    }
    const uint32_t offset = Read32(bmp, 10);
    const uint32_t width = Read32(bmp, 18);
    const uint32_t height = Read32(bmp, 22);
    const uint32_t bits = Read32(bmp, 28) & 0xFFFF;
    const uint32_t compression = Read32(bmp, 30);
    if (width == 0 || width > 256 || height == 0 || height > 256 || bits != 24 || compression != 0 ||
        offset > bmp.size()) {
        std::cerr << "icowrap: " << argv[1]
                  << " is no uncompressed bottom-up 24-bit picture of at most 256 pixels\n";
        return 1;
    }
    const uint32_t stride = (width * 3 + 3) / 4 * 4;
    const uint32_t maskStride = (width + 31) / 32 * 4;
    if (bmp.size() - offset < size_t{stride} * height) {
        std::cerr << "icowrap: " << argv[1] << " is cut short\n";
        return 1;
    }
    // The picture as an icon's DIB: the header says twice the height (pixels and mask).
    std::string dib = bmp.substr(FileHeader, InfoHeader);
    for (size_t i = 0; i < 4; ++i)
        dib[8 + i] = static_cast<char>(((height * 2) >> (8 * i)) & 0xFF);
    dib.append(bmp, offset, size_t{stride} * height);
    dib.append(size_t{maskStride} * height, '\0');

    std::string ico;
    Put(ico, 0, 2); // reserved
    Put(ico, 1, 2); // an icon
    Put(ico, 1, 2); // one picture
    Put(ico, width == 256 ? 0 : width, 1);
    Put(ico, height == 256 ? 0 : height, 1);
    Put(ico, 0, 1); // no palette
    Put(ico, 0, 1);
    Put(ico, 1, 2); // planes
    Put(ico, 24, 2);
    Put(ico, static_cast<uint32_t>(dib.size()), 4);
    Put(ico, 6 + 16, 4);
    ico += dib;
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(ico.data(), static_cast<std::streamsize>(ico.size()));
    out.close();
    if (!out) {
        std::cerr << "icowrap: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
