/*
 * Checks the socket through which a second start asks the running copy to come forward, from the
 * wire format up to who may send. A channel listens on a socket named "activate" in a folder given
 * by descriptor, and senders reach it through the same folder. Sent requests wait in the socket
 * until they are taken, so a test can send first and look afterwards without a second thread.
 * Sends that need another process or another user run in a child.
 */
#include "TActivationChannel.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

// A private folder, open, as the single-instance guard holds it.
class ActivationChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::chmod(dir.Path().c_str(), 0700);
        // The channel and the senders get this descriptor rather than a path, so it has to stay
        // open for the whole test.
        folder = TFileHandle(::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(folder.Valid());
    }

    // Declared before `folder`, so the descriptor is closed before the temporary folder goes.
    TTempDir dir;
    TFileHandle folder;
};

TEST_F(ActivationChannelTest, RequestsArriveInOrderWithTheirTokens)
{
    TActivationChannel channel(folder.Fd());
    ASSERT_TRUE(channel.Listening());
    EXPECT_TRUE(channel.TakeRequests().empty());
    // From another process, as a second start is.
    EXPECT_EQ(InChild([&] {
                  return TActivationChannel::Send(folder.Fd(), "") &&
                         TActivationChannel::Send(folder.Fd(), "kwin-1234_TIME5678");
              }),
              0);
    // An empty token still counts as a request and keeps its place. Taking the requests also
    // removes them, as the next call shows.
    EXPECT_EQ(channel.TakeRequests(), (std::vector<std::string>{"", "kwin-1234_TIME5678"}));
    EXPECT_TRUE(channel.TakeRequests().empty());
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("activate").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask leaves only the permission bits; 0600 lets just the owner write to the socket.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ActivationChannelTest, WithoutAListenerASendFailsAtOnce)
{
    EXPECT_FALSE(TActivationChannel::Send(folder.Fd(), "token"));
    EXPECT_FALSE(TActivationChannel::Send(-1, "token"));
    {
        TActivationChannel channel(folder.Fd());
    }
    EXPECT_FALSE(TActivationChannel::Send(folder.Fd(), "token")) << "the socket went with its listener";
}

TEST_F(ActivationChannelTest, ALeftoverSocketIsReplaced)
{
    // A copy killed outright leaves its socket file, bound to nobody.
    const int stale = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, dir.File("activate").c_str());
    // bind() creates the socket file and closing the descriptor does not remove it, which is the
    // state a killed copy leaves.
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    EXPECT_FALSE(TActivationChannel::Send(folder.Fd(), ""));

    // A plain bind() to an existing path fails with EADDRINUSE, so listening here means the stale
    // file was removed first.
    TActivationChannel channel(folder.Fd());
    ASSERT_TRUE(channel.Listening());
    EXPECT_TRUE(TActivationChannel::Send(folder.Fd(), ""));
    EXPECT_EQ(channel.TakeRequests(), std::vector<std::string>{""});
}

// One row of the decoding table. In `token`, nullopt means the datagram is refused, while an empty
// string is a valid request without a token.
struct TDatagram {
    const char* name;
    // A std::string because one row holds a NUL. That row gives its length by hand: 18 bytes up to
    // the line break and 3 after it make 21.
    std::string bytes;
    std::optional<std::string> token;
};

// Only the request word, a line break and a token of printable ASCII make a request.
const TDatagram Datagrams[] = {
    {"no token", "pagememo-activate\n", ""},
    {"a token", "pagememo-activate\nabc_TIME1", "abc_TIME1"},
    {"empty", "", std::nullopt},
    {"the word alone", "pagememo-activate", std::nullopt},
    {"another word", "pagememo-quit\n", std::nullopt},
    {"a second line", "pagememo-activate\nabc\nrm -rf", std::nullopt},
    {"a space in the token", "pagememo-activate\na b", std::nullopt},
    {"a control byte", "pagememo-activate\na\x1b[2J", std::nullopt},
    {"a NUL byte", std::string("pagememo-activate\na\0b", 21), std::nullopt},
    {"not ASCII", "pagememo-activate\nトークン", std::nullopt},
    {"too long a token", "pagememo-activate\n" + std::string(513, 'x'), std::nullopt},
    {"the longest token", "pagememo-activate\n" + std::string(512, 'x'), std::string(512, 'x')},
};

TEST(ActivationRequest, OnlyAWellFormedRequestIsTaken)
{
    for (const TDatagram& d : Datagrams) {
        EXPECT_EQ(TActivationChannel::Decode(d.bytes), d.token) << d.name;
        // Accepted rows must also encode back to the same bytes, so the two directions cannot
        // drift apart.
        if (d.token) {
            EXPECT_EQ(TActivationChannel::Encode(*d.token), d.bytes) << d.name;
        }
    }
    // Encoding applies the same limits as decoding: no space, and at most 512 characters.
    EXPECT_EQ(TActivationChannel::Encode("a b"), std::nullopt);
    EXPECT_EQ(TActivationChannel::Encode(std::string(513, 'x')), std::nullopt);
}

TEST_F(ActivationChannelTest, MalformedDatagramsAreDropped)
{
    TActivationChannel channel(folder.Fd());
    ASSERT_TRUE(channel.Listening());
    const int sender = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, dir.File("activate").c_str());
    for (const std::string& bytes : {std::string("pagememo-quit\n"), std::string(4000, 'x'),
                                     std::string("pagememo-activate\n") + std::string(900, 'y')})
        ::sendto(sender, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address),
                 sizeof address);
    ::close(sender);
    EXPECT_TRUE(TActivationChannel::Send(folder.Fd(), "ok"));
    // The good request was queued behind the bad ones, so taking has to skip those and go on
    // instead of stopping at the first.
    EXPECT_EQ(channel.TakeRequests(), std::vector<std::string>{"ok"});
}

// Root can become another user, and so show that another user's request never counts: not
// through the private folder, and not even where the folder and the socket have been opened
// to everyone.
TEST_F(ActivationChannelTest, AnotherUsersRequestNeverCounts)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root and a user \"nobody\" to become";
    TActivationChannel channel(folder.Fd());
    ASSERT_TRUE(channel.Listening());
    const uid_t other = nobody->pw_uid;
    const gid_t otherGroup = nobody->pw_gid;
    // Runs in a child because the change of user cannot be undone there; the test itself stays
    // root for the chmod calls below.
    const auto sendAsOther = [&] {
        return InChild([&] {
            // The group goes first: once the user is no longer root, setgid() to another group is
            // refused.
            if (::setgid(otherGroup) != 0 || ::setuid(other) != 0)
                return false;
            return TActivationChannel::Send(folder.Fd(), "theirs");
        });
    };
    // The child ends with 0 only when its function returned true, so any other value means the
    // send failed.
    EXPECT_NE(sendAsOther(), 0) << "another user reached the socket in the private folder";
    ::chmod(dir.Path().c_str(), 0777);
    ::chmod(dir.File("activate").c_str(), 0666);
    // The send itself now succeeds, so the empty result below shows that the channel judges the
    // sender's user and does not rely on file permissions alone.
    EXPECT_EQ(sendAsOther(), 0) << "the socket is open to everyone now";
    EXPECT_TRUE(channel.TakeRequests().empty());
    ::chmod(dir.Path().c_str(), 0700);
}

} // namespace
