/*
 * Keeps this process from autolaunching a D-Bus session bus when none is found, and builds an
 * environment for child processes without that setting. PreventSessionBusAutolaunch records its
 * change in g_busDisabled, which ChildEnvironment reads, so it must run first.
 */
#include "SessionBus.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

extern char** environ;

namespace {

constexpr const char* BusVariable = "DBUS_SESSION_BUS_ADDRESS";
constexpr const char* NoBus = "disabled:";
constexpr const char* RuntimeBusName = "/bus";

bool g_busDisabled = false;

// The user's bus in the runtime folder, as the D-Bus library accepts it: a socket of this
// user's own.
bool RuntimeBusExists()
{
    const char* runtime = ::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat st {};
    const std::string socket = std::string(runtime) + RuntimeBusName;
    return ::lstat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

} // namespace

void PreventSessionBusAutolaunch()
{
    const char* address = ::getenv(BusVariable);
    if ((address && *address) || RuntimeBusExists())
        return;
    g_busDisabled = ::setenv(BusVariable, NoBus, 1) == 0;
}

std::vector<char*> ChildEnvironment()
{
    const std::string added = std::string(BusVariable) + "=" + NoBus;
    std::vector<char*> entries;
    // Only an entry equal to the one added here is dropped; an address set later still passes. The
    // pointers are borrowed from environ, so use them before the environment changes.
    for (char** entry = environ; entry && *entry; ++entry)
        if (!g_busDisabled || added != *entry)
            entries.push_back(*entry);
    entries.push_back(nullptr);
    return entries;
}
