#include "TInstanceGuard.h"

#include "WinText.h"

// On Windows the guard is the named mutex "Local\<name>": the session's own namespace, so one
// copy runs per user's session. Creating it is the test and the creation in one step (a
// mutex that was there already answers ERROR_ALREADY_EXISTS), so of two copies started at
// the same moment exactly one runs; the system drops it when the last process holding it
// ends.

namespace {

constexpr std::wstring_view Namespace = L"Local\\";

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name.find_first_of(std::string("\\/\0", 3)) == std::string::npos;
}

} // namespace

std::string TInstanceGuard::LockFolder(const std::string&)
{
    // A mutex lives in no folder.
    return {};
}

void TInstanceGuard::SetHome(const std::string&) {}

TInstanceGuard::TInstanceGuard(const std::string& name)
{
    const std::wstring wide = Wide(name);
    if (!IsPlainName(name) || wide.empty()) {
        m_refusal = "名前 " + name + " はミューテックスの名前になりません";
        return;
    }
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, (std::wstring(Namespace) + wide).c_str());
    // A mutex that cannot be made (another user's object of that name in this session) leaves
    // the program without a guard; the lock on the page file's folder still keeps a second
    // copy off the same pages.
    if (!mutex) {
        m_refusal = "ミューテックス " + std::string("Local\\") + name + " を作れません";
        return;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        m_heldElsewhere = true;
        return;
    }
    m_mutex = mutex;
}

TInstanceGuard::~TInstanceGuard() noexcept
{
    if (m_mutex)
        ::CloseHandle(m_mutex);
}
