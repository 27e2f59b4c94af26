#pragma once

#include "TSysCalls.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A unique empty folder for one test, removed with everything in it when the object goes.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    /// The folder's path, without a trailing "/".
    const std::string& Path() const { return m_path; }
    /// Path() + "/" + name.
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

/// The bytes of a file; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
/// Writes `data` to `path`, replacing it.
void WriteBytes(const std::string& path, const std::string& data);
/// Number of entries in a folder (without . and ..).
int CountEntries(const std::string& folder);

// Counts the flushes and renames of file replaces while it exists (installed as the calls in
// force, the real calls underneath).
class TCountingCalls final : public TSysCalls {
public:
    TCountingCalls() { m_previous = TSysCalls::Install(this); }
    ~TCountingCalls() override { TSysCalls::Install(m_previous); }
    TCountingCalls(const TCountingCalls&) = delete;
    TCountingCalls& operator=(const TCountingCalls&) = delete;

    int Fsync(int fd) override
    {
        ++fsyncs;
        return TSysCalls::Fsync(fd);
    }
    int Rename(const char* from, const char* to) override
    {
        ++renames;
        return TSysCalls::Rename(from, to);
    }

    int fsyncs = 0;
    int renames = 0;

private:
    TSysCalls* m_previous = nullptr;
};

/// Sets environment variables for one scope and puts back what was there before.
class TEnvScope {
public:
    explicit TEnvScope(const std::vector<std::pair<std::string, std::string>>& values);
    ~TEnvScope();
    TEnvScope(const TEnvScope&) = delete;
    TEnvScope& operator=(const TEnvScope&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_previous;
};

/// HOME, the XDG state and data folders and the temporary folder, all in `dir`, for one
/// scope: whatever a test makes the program keep there (rescue files) stays in the test.
class TPrivateHome {
public:
    explicit TPrivateHome(const TTempDir& dir);
    std::string Home, State, Data, Temp;

private:
    TEnvScope m_env;
};
