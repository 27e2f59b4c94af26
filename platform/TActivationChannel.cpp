#include "TActivationChannel.h"

#include <algorithm>

// The request's form, the same on every system; the channel itself is in the system's own
// TActivationChannel.cpp.

namespace {

constexpr const char* RequestWord = "pagememo-activate";
// Tokens are short (a UUID, a host name and a time); a longer one is no token.
constexpr size_t LargestToken = 512;

// A token goes into the environment and onto the display connection: printable ASCII only.
bool FitToken(const std::string& token)
{
    return token.size() <= LargestToken &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

} // namespace

std::optional<std::string> TActivationChannel::Encode(const std::string& token)
{
    if (!FitToken(token))
        return std::nullopt;
    return std::string(RequestWord) + "\n" + token;
}

std::optional<std::string> TActivationChannel::Decode(const std::string& datagram)
{
    const std::string head = std::string(RequestWord) + "\n";
    if (datagram.size() > LargestRequest || datagram.compare(0, head.size(), head) != 0)
        return std::nullopt;
    std::string token = datagram.substr(head.size());
    if (!FitToken(token))
        return std::nullopt;
    return token;
}
