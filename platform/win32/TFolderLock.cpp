/*
 * Gives a process exclusive hold of a folder and lets its own TFolderLock objects share that hold.
 * The constructor opens the folder, reads its volume and file numbers, and looks for a live hold
 * with the same pair; if there is none, LockOpenFolder takes the lock and the new hold is listed.
 * The list is shared by the whole process and used under one mutex. StillHolds later compares what
 * a path leads to with the numbers kept.
 */
#include "TFolderLock.h"

#include "TSysCalls.h"
#include "WinText.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

// On Windows a folder cannot be locked itself: the hold is a byte-range lock (LockFileEx) on
// the lock file ".pagememo.lock" in the folder, which the system drops when the process ends,
// however it ends.

struct TFolderLock::THold {
    uint64_t Device{};
    uint64_t Node{};
    TFileHandle Folder;
    TFileHandle LockFile;
};

namespace {

constexpr const wchar_t* LockFileName = L".pagememo.lock";
constexpr size_t FinalPathLimit = 32768;

// Weak pointers let the list find a hold without keeping its lock alive.
struct THolds {
    std::mutex Guard;
    std::vector<std::weak_ptr<TFolderLock::THold>> Live;
};

THolds& Holds()
{
    static THolds holds;
    return holds;
}

// The path of the open folder `folder`, as the system names it now ("\\?\C:\...").
std::wstring FolderPath(int folder)
{
    std::wstring path(FinalPathLimit, L'\0');
    const DWORD length =
        ::GetFinalPathNameByHandleW(reinterpret_cast<HANDLE>(::_get_osfhandle(folder)), path.data(),
                                    static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // A result not below the buffer size is the length needed, not a path written.
    if (length == 0 || length >= path.size())
        return {};
    path.resize(length);
    return path;
}

} // namespace

TFolderLock::TFolderLock(const std::string& folder)
{
    TFileHandle fd(TSysCalls::Get().Open(folder.empty() ? "." : folder.c_str(), TSysCalls::Folder, 0));
    TFileStatus st;
    if (!fd.Valid() || TSysCalls::Get().Fstat(fd.Fd(), st) != 0 || st.Kind != TFileKind::Folder)
        return;
    THolds& holds = Holds();
    std::lock_guard lock(holds.Guard);
    std::erase_if(holds.Live, [](const std::weak_ptr<THold>& hold) { return hold.expired(); });
    // Matching by numbers lets two spellings of one folder share a hold. A second LockFileEx
    // through another handle would conflict even within this process and report HeldElsewhere.
    for (const std::weak_ptr<THold>& weak : holds.Live) {
        if (std::shared_ptr<THold> hold = weak.lock();
            hold && hold->Device == st.Device && hold->Node == st.Node) {
            m_hold = std::move(hold);
            m_state = TState::Held;
            return;
        }
    }
    TFileHandle lockFile;
    m_state = LockOpenFolder(fd.Fd(), lockFile);
    if (m_state != TState::Held)
        return;
    m_hold = std::make_shared<THold>(THold{st.Device, st.Node, std::move(fd), std::move(lockFile)});
    holds.Live.push_back(m_hold);
}

TFolderLock::TState TFolderLock::LockOpenFolder(int folder, TFileHandle& lockFile)
{
    // The path comes from the open handle, so the lock file lands in the folder whose numbers were
    // read, even if it was renamed since.
    const std::wstring path = FolderPath(folder);
    if (path.empty())
        return TState::Failed;
    const std::wstring name = path + L"\\" + LockFileName;
    // OPEN_ALWAYS accepts a file left by an earlier run: the lock, not the file's existence, marks
    // the hold.
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return TState::Failed;
    TFileHandle file(::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY));
    // Until a descriptor owns the handle, it must be closed here by hand.
    if (!file.Valid()) {
        ::CloseHandle(handle);
        return TState::Failed;
    }
    TFileStatus st;
    if (TSysCalls::Get().Fstat(file.Fd(), st) != 0 || st.Kind != TFileKind::Regular)
        return TState::Failed;
    if (TSysCalls::Get().Flock(file.Fd()) != 0)
        return errno == EWOULDBLOCK ? TState::HeldElsewhere : TState::Failed;
    lockFile = std::move(file);
    return TState::Held;
}

TFolderLock::~TFolderLock() noexcept
{
    // The last owner's release closes the lock file, which drops the lock.
    std::lock_guard lock(Holds().Guard);
    // Released under the guard, so no constructor can find the entry expired while the lock file
    // is still open.
    m_hold.reset();
}

bool TFolderLock::StillHolds(const std::string& folder) const
{
    if (!m_hold)
        return false;
    TFileHandle fd(TSysCalls::Get().Open(folder.empty() ? "." : folder.c_str(), TSysCalls::Folder, 0));
    TFileStatus st;
    return fd.Valid() && TSysCalls::Get().Fstat(fd.Fd(), st) == 0 && st.Kind == TFileKind::Folder &&
           st.Device == m_hold->Device && st.Node == m_hold->Node;
}
