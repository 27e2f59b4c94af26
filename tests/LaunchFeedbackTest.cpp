#include "LaunchFeedback.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The chunks put together again, every byte of the last one included.
std::string Joined(const std::vector<std::array<char, 20>>& chunks)
{
    std::string bytes;
    for (const auto& chunk : chunks)
        bytes.append(chunk.data(), chunk.size());
    return bytes;
}

struct TCase {
    const char* name;
    std::string id;
    std::string message; // up to and with its NUL
};

const TCase Cases[] = {
    {"a plain id", "host-1234_TIME5678", std::string("remove: ID=\"host-1234_TIME5678\"") + '\0'},
    {"quote and backslash", "a\"b\\c", std::string("remove: ID=\"a\\\"b\\\\c\"") + '\0'},
    // 11 + 2 + 7 = 20 bytes before the NUL, which then needs a chunk of its own.
    {"a message that fills its chunks", "1234567", std::string("remove: ID=\"1234567\"") + '\0'},
};

TEST(LaunchFeedback, TheEndMessageIsQuotedAndEndsInANulByte)
{
    for (const TCase& c : Cases) {
        const auto chunks = LaunchEndMessage(c.id);
        const std::string bytes = Joined(chunks);
        EXPECT_EQ(chunks.size(), (c.message.size() + 19) / 20) << c.name;
        EXPECT_EQ(bytes.substr(0, c.message.size()), c.message) << c.name;
        EXPECT_EQ(bytes.find_first_not_of('\0', c.message.size()), std::string::npos) << c.name;
    }
}

} // namespace
