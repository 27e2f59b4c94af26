/*
 * Passes activation tokens between copies of the program as datagrams on a Unix socket kept in the
 * guard's folder. The copy that holds the guard binds the socket on construction and later drains
 * it with TakeRequests; another copy calls Send with that folder open. Both sides build the same
 * address, and tokens pass through Encode on the way out and Decode on the way in.
 */
#include "TActivationChannel.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* SocketName = "activate";
constexpr const char* FdFolders = "/proc/self/fd/";

// The socket's address inside the open folder `folder`. The folder is reached through its
// descriptor, so that a home folder too deep for a socket address makes no difference and
// the folder checked when the guard opened it is the one used.
std::optional<sockaddr_un> AddressIn(int folder)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = FdFolders + std::to_string(folder) + "/" + SocketName;
    // Descriptor 7 gives "/proc/self/fd/7/activate", 24 characters; a path as long as sun_path is
    // refused too, since the copy below adds the terminating NUL.
    if (folder < 0 || path.size() >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

} // namespace

// The folder's number is kept for the destructor's unlink, so the descriptor must stay open as
// long as the channel. On failure m_socket stays invalid and TakeRequests returns nothing.
TActivationChannel::TActivationChannel(int folder) : m_folder(folder)
{
    const std::optional<sockaddr_un> address = AddressIn(folder);
    if (!address)
        return;
    // Only the guard's holder gets here, so a socket in the folder is a leftover of a copy
    // that has ended.
    (void)::unlinkat(folder, SocketName, 0);
    TFileHandle socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const int on = 1;
    // Credentials are switched on before bind makes the socket reachable, as TakeRequests drops
    // datagrams that come without them.
    if (!socket.Valid() || ::setsockopt(socket.Fd(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        ::bind(socket.Fd(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return;
    (void)::fchmodat(folder, SocketName, S_IRUSR | S_IWUSR, 0);
    m_socket = std::move(socket);
}

TActivationChannel::~TActivationChannel() noexcept
{
    if (m_socket.Valid())
        (void)::unlinkat(m_folder, SocketName, 0);
}

std::vector<std::string> TActivationChannel::TakeRequests()
{
    std::vector<std::string> tokens;
    if (!m_socket.Valid())
        return tokens;
    // Runs until the queue is empty, which the non-blocking read reports as an error.
    for (;;) {
        // The spare byte lets a request one byte over the limit arrive whole; anything longer sets
        // MSG_TRUNC and is dropped.
        char data[LargestRequest + 1];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec part{data, sizeof data};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(m_socket.Fd(), &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        bool sameUser = false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS &&
                c->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
                ucred credentials{};
                std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
                sameUser = credentials.uid == ::getuid();
            }
        }
        // Skips only this datagram, already off the queue, so those behind it are still read.
        if (!sameUser || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0)
            continue;
        if (std::optional<std::string> token = Decode(std::string(data, static_cast<size_t>(n))))
            tokens.push_back(std::move(*token));
    }
    return tokens;
}

std::string TActivationChannel::LauncherToken()
{
    // The first variable that is set and not empty wins.
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"})
        if (const char* token = std::getenv(name); token && *token)
            return token;
    return {};
}

bool TActivationChannel::Send(int folder, const std::string& token)
{
    const std::optional<sockaddr_un> address = AddressIn(folder);
    const std::optional<std::string> request = Encode(token);
    if (!address || !request)
        return false;
    TFileHandle socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.Valid())
        return false;
    ssize_t sent;
    do
        sent = ::sendto(socket.Fd(), request->data(), request->size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    while (sent < 0 && errno == EINTR);
    // True means the datagram was queued, not that the other copy has read it.
    return sent == static_cast<ssize_t>(request->size());
}
