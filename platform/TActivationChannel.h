#pragma once

#include "TSysCalls.h"

#include <optional>
#include <string>
#include <vector>

// How a second start asks the running copy to bring its window forward. The running copy
// listens on a datagram socket inside the single-instance guard's folder, which is private
// to the user (0700, checked when the guard opens it), so no other user can even reach the
// socket; and each request must carry the kernel's word that it comes from this same user
// (SO_PASSCRED), should the folder's rights ever be loosened. A request is one datagram
// holding nothing but the request word and, when the launcher gave one, the desktop's
// activation token: no path, no command, nothing the running copy would act upon beyond
// showing its window. Sending never blocks and never fails loudly: a copy that is still
// starting, gone or jammed simply gets no request.
//
// On Windows, where the guard is a mutex and has no folder, the channel is a mailslot named
// after the user and the session ("\\.\mailslot\pagememo\<user's SID>\<session>"), made
// with the creator's default access list, so only this user (and the system) can write to
// it; `folder` is not used there, and Fd() is the descriptor of the mailslot, to be looked
// into from a timer or a wait. No launcher hands out tokens there.
class TActivationChannel {
public:
    /// The longest request that travels.
    static constexpr size_t LargestRequest = 1024;

    /// Listens in the open folder `folder` (the guard's, held by this process), replacing
    /// whatever a copy before this one left there; not Listening() when that cannot be done.
    explicit TActivationChannel(int folder);
    ~TActivationChannel() noexcept;
    TActivationChannel(const TActivationChannel&) = delete;
    TActivationChannel& operator=(const TActivationChannel&) = delete;

    bool Listening() const { return m_socket.Valid(); }
    /// The socket to watch for reading.
    int Fd() const { return m_socket.Fd(); }

    /// The requests waiting, each as its activation token ("" for none), in the order they
    /// came; datagrams that are not a well-formed request of this user are dropped.
    std::vector<std::string> TakeRequests();

    /// Sends a request with `token` (may be empty) to the copy listening in the open folder
    /// `folder`; false when it could not be delivered (no listener, a full queue, a token
    /// that is no token).
    static bool Send(int folder, const std::string& token);

    /// The activation token the launcher gave this process: XDG_ACTIVATION_TOKEN (Wayland),
    /// else DESKTOP_STARTUP_ID (X11 startup notification); "" for none.
    static std::string LauncherToken();

    /// The request as it travels; nothing when `token` is unfit to be sent.
    static std::optional<std::string> Encode(const std::string& token);
    /// The token of a request as it travelled; nothing when `datagram` is no request.
    static std::optional<std::string> Decode(const std::string& datagram);

private:
    TFileHandle m_socket;
    int m_folder = -1;
};
