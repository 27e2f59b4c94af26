#include "TSysCalls.h"

// The seam's switch and the descriptor's owner, the same on every system; the real calls are
// in the system's own TSysCalls.cpp.

namespace {

TSysCalls g_realCalls;
TSysCalls* g_calls = &g_realCalls;

} // namespace

TSysCalls& TSysCalls::Get()
{
    return *g_calls;
}

TSysCalls* TSysCalls::Install(TSysCalls* calls)
{
    TSysCalls* previous = g_calls;
    g_calls = calls ? calls : &g_realCalls;
    return previous;
}

int TFileHandle::Close() noexcept
{
    if (m_fd < 0)
        return 0;
    const int fd = m_fd;
    m_fd = -1;
    return TSysCalls::Get().Close(fd);
}
