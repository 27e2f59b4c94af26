#include "iAsRead.h"

// True when the reading rules ended the text at a NUL with bytes after it.
bool CutAtNul(std::string_view bytes)
{
    const size_t nul = bytes.find('\0');
    return nul != std::string_view::npos && nul + 1 < bytes.size();
}
