#include "TActivationChannel.h"

#include "WinText.h"

#include <fcntl.h>
#include <io.h>
#include <sddl.h>

#include <memory>
#include <vector>

// The channel over a mailslot: messages keep their bounds as datagrams do, a write to a
// mailslot that nobody listens on fails at once, and the mailslot goes with its last handle,
// so no copy that ended leaves one behind.

namespace {

constexpr std::wstring_view SlotFolder = L"\\\\.\\mailslot\\pagememo\\";

// The text form of this process's user's SID ("S-1-5-21-..."); empty when it cannot be had.
std::wstring UserSid()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    (void)::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    std::wstring text;
    if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        wchar_t* sid = nullptr;
        if (::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
            text = sid;
            ::LocalFree(sid);
        }
    }
    ::CloseHandle(token);
    return text;
}

// The mailslot of this user in this session; empty when the user cannot be told.
std::wstring SlotName()
{
    const std::wstring sid = UserSid();
    DWORD session = 0;
    if (sid.empty() || !::ProcessIdToSessionId(::GetCurrentProcessId(), &session))
        return {};
    return std::wstring(SlotFolder) + sid + L"\\" + std::to_wstring(session);
}

HANDLE HandleOf(int fd)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

} // namespace

TActivationChannel::TActivationChannel(int folder) : m_folder(folder)
{
    const std::wstring name = SlotName();
    if (name.empty())
        return;
    // Reads never wait: TakeRequests is asked when a request may have come.
    const HANDLE slot = ::CreateMailslotW(name.c_str(), LargestRequest, 0, nullptr);
    if (slot == INVALID_HANDLE_VALUE)
        return;
    TFileHandle fd(::_open_osfhandle(reinterpret_cast<intptr_t>(slot), _O_BINARY | _O_RDONLY));
    if (!fd.Valid()) {
        ::CloseHandle(slot);
        return;
    }
    m_socket = std::move(fd);
}

TActivationChannel::~TActivationChannel() noexcept = default;

std::vector<std::string> TActivationChannel::TakeRequests()
{
    std::vector<std::string> tokens;
    if (!m_socket.Valid())
        return tokens;
    const HANDLE slot = HandleOf(m_socket.Fd());
    for (;;) {
        DWORD next = 0;
        if (!::GetMailslotInfo(slot, nullptr, &next, nullptr, nullptr) || next == MAILSLOT_NO_MESSAGE)
            break;
        std::string data(next, '\0');
        DWORD read = 0;
        if (!::ReadFile(slot, data.data(), next, &read, nullptr))
            break;
        data.resize(read);
        if (std::optional<std::string> token = Decode(data))
            tokens.push_back(std::move(*token));
    }
    return tokens;
}

std::string TActivationChannel::LauncherToken()
{
    return {};
}

bool TActivationChannel::Send(int, const std::string& token)
{
    const std::wstring name = SlotName();
    const std::optional<std::string> request = Encode(token);
    if (name.empty() || !request)
        return false;
    const HANDLE slot = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (slot == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool sent =
        ::WriteFile(slot, request->data(), static_cast<DWORD>(request->size()), &written, nullptr) &&
        written == request->size();
    ::CloseHandle(slot);
    return sent;
}
