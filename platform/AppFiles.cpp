#include "AppFiles.h"

#include "SysUtils.h"

namespace {

std::string g_base;

} // namespace

std::string AppFileName(const std::string& extension)
{
    return ChangeFileExt(g_base.empty() ? ExecutablePath() : g_base, extension);
}

void SetAppFileBase(const std::string& basePath)
{
    g_base = basePath;
}
