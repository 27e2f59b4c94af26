/*
 * Gives tests private folders and environments, system calls that fail or stall on demand, and a
 * guard against hangs. The scope objects change something in their constructor and undo it in
 * their destructor, so a test holds them as locals. TPieceCalls tracks page-file descriptors from
 * Open to Close and lets Read stall until Release, with one mutex guarding that state between the
 * reading thread and the test.
 */
#include "TestSupport.h"

#include <errno.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

TTempDir::TTempDir()
{
    const char* root = ::getenv("PAGEMEMO_TEST_TMP");
    // A variable that is set but empty counts as unset.
    std::string base = root && *root ? root : TempRoot();
    std::filesystem::create_directories(base);
    m_path = MakeTempFolder(base + "/pmtest.");
}

TTempDir::~TTempDir()
{
    // Errors go to this code because a destructor must not throw.
    std::error_code ignored;
    // Folders made read-only by a test must be writable again before they can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    // The iteration above yields what is inside the folder, not the folder itself.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

int CountEntries(const std::string& folder)
{
    int count = 0;
    std::error_code ignored;
    // A folder that cannot be opened gives an end iterator, and so a count of 0.
    for (auto it = std::filesystem::directory_iterator(folder, ignored);
         it != std::filesystem::directory_iterator(); it.increment(ignored))
        if (FolderLockFileName().empty() || it->path().filename() != FolderLockFileName())
            ++count;
    return count;
}

TEnvScope::TEnvScope(const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& [name, value] : values) {
        const char* old = ::getenv(name.c_str());
        // An unset variable is kept as nullopt, apart from one set to an empty string, so the
        // destructor knows whether to remove it or set it.
        m_previous.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        SetEnv(name, value);
    }
}

TEnvScope::~TEnvScope()
{
    for (const auto& [name, value] : m_previous) {
        if (value)
            SetEnv(name, *value);
        else
            UnsetEnv(name);
    }
}

TPrivateHome::TPrivateHome(const TTempDir& dir)
    : Home(dir.File("home")), State(dir.File("state")), Data(dir.File("data")), Temp(dir.File("tmp")),
      m_env({{"HOME", Home}, {"XDG_STATE_HOME", State}, {"XDG_DATA_HOME", Data}, {"TMPDIR", Temp}})
{
    for (const std::string& folder : {Home, State, Data, Temp})
        std::filesystem::create_directories(folder);
}

int TPieceCalls::Open(const char* path, int flags, TFileMode mode)
{
    const int fd = TSysCalls::Open(path, flags, mode);
    if (fd >= 0 && std::string_view(path).ends_with(".dat") && (flags & ReadOnly)) {
        const std::lock_guard lock(m_mutex);
        m_pageFiles.insert(fd);
    }
    return fd;
}

int TPieceCalls::Close(int fd)
{
    {
        const std::lock_guard lock(m_mutex);
        // Forgotten before the real close: once closed, the number may go to another thread's
        // Open, whose new entry a later erase would remove.
        m_pageFiles.erase(fd);
    }
    return TSysCalls::Close(fd);
}

std::ptrdiff_t TPieceCalls::Read(int fd, void* buffer, size_t count)
{
    std::unique_lock lock(m_mutex);
    if (!m_pageFiles.contains(fd)) {
        lock.unlock();
        return TSysCalls::Read(fd, buffer, count);
    }
    // With freeReads 2, reads 1 and 2 pass and the third waits, as m_reads is then 2. The wait
    // gives up the mutex, so Release can get in.
    if (!m_released.wait_for(lock, TestWaitLimit, [&] { return m_reads < m_freeReads || m_open; }))
        ADD_FAILURE() << "the page file's read was held for " << TestWaitLimit.count()
                      << " s: nothing that waited for it let it go on";
    // Failed reads count too, so with failFrom 3 the third read and those after it fail.
    if (++m_reads >= m_failFrom) {
        errno = EIO;
        return -1;
    }
    // The real read runs without the mutex, so it does not hold up Open, Close or Release on other
    // threads.
    lock.unlock();
    return TSysCalls::Read(fd, buffer, std::min(count, m_piece));
}

void TPieceCalls::Release()
{
    {
        const std::lock_guard lock(m_mutex);
        // Stays set, so later reads pass without waiting as well.
        m_open = true;
    }
    m_released.notify_all();
}

TDeadline::TDeadline(std::chrono::seconds limit)
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "the test";
    // The name is moved into the thread, which then needs nothing from gtest or from the
    // constructor's locals.
    m_watch = std::thread([this, limit, name = std::move(name)] {
        std::unique_lock lock(m_mutex);
        if (m_over.wait_for(lock, limit, [this] { return m_done; }))
            return;
        std::fprintf(stderr, "%s: still waiting after %lld s; a wait hangs\n", name.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        // Ends the process without running destructors, which might themselves wait on whatever
        // hangs.
        std::_Exit(EXIT_FAILURE);
    });
}

TDeadline::~TDeadline()
{
    {
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_over.notify_all();
    // The thread uses the mutex and the condition, so it must end before they are destroyed.
    m_watch.join();
}

int TNoFolderLocks::Flock(int fd)
{
    TFileStatus st;
    // If Fstat fails, the descriptor goes on to the real Flock.
    if (Fstat(fd, st) == 0 && st.Kind == TFileKind::Folder) {
        errno = EBADF;
        return -1;
    }
    return TSysCalls::Flock(fd);
}
