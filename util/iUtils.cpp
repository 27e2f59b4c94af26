#include "iUtils.h"

#include "Exception.h"
#include "ShellExecute.h"
#include "SysUtils.h"

#include <clocale>

namespace {

constexpr int64_t KilobyteLimit = 1048576;
constexpr uint64_t Kilobyte = 1024;
constexpr uint64_t Megabyte = 1048576;
constexpr uint64_t Tenths = 10;
constexpr std::string_view FallbackSeparator = ".";

// The length of the UTF-8 sequence that `lead` starts; 0 for a byte that starts none.
size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// Locales give the separator as a string. One character of it, however many bytes UTF-8
// needs for it, is used as it is; anything else falls back to ".".
bool IsOneCharacter(std::string_view text)
{
    if (text.empty() || SequenceLength(static_cast<unsigned char>(text.front())) != text.size())
        return false;
    for (size_t i = 1; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return false;
    return true;
}

// magnitude / divisor in tenths, halves rounded up. Integer arithmetic keeps the quotient
// exact, so no binary fraction ever tips a half the wrong way.
uint64_t RoundedTenths(uint64_t magnitude, uint64_t divisor)
{
    const uint64_t scaledRest = magnitude % divisor * Tenths;
    const uint64_t remainder = scaledRest % divisor;
    const uint64_t roundUp = remainder * 2 >= divisor ? 1 : 0;
    return magnitude / divisor * Tenths + scaledRest / divisor + roundUp;
}

} // namespace

bool PathIsFolder(const std::string& path)
{
    if (DirectoryExists(path))
        return true;
    if (FileExists(path))
        return false;
    throw Exception("is not path");
}

bool ShellOpen(const std::string& target)
{
    return ShellExecute(target, ExtractFilePath(ExecutablePath()));
}

std::string SizeText(int64_t count)
{
    return SizeText(count, std::localeconv()->decimal_point);
}

std::string SizeText(int64_t count, std::string_view separator)
{
    const bool kilobytes = count <= KilobyteLimit;
    // Unsigned negation takes even the smallest 64-bit count whole.
    const uint64_t magnitude = count < 0 ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
    const uint64_t tenths = RoundedTenths(magnitude, kilobytes ? Kilobyte : Megabyte);

    std::string text;
    if (count < 0 && tenths != 0)
        text += '-';
    text += std::to_string(tenths / Tenths);
    text += IsOneCharacter(separator) ? separator : FallbackSeparator;
    text += static_cast<char>('0' + tenths % Tenths);
    text += kilobytes ? "KB" : "MB";
    return text;
}
