/*
 * Checks what PreventSessionBusAutolaunch does to the environment when there is no bus, a given
 * address, or a socket in the runtime folder. Each test prepares the variables first, makes the
 * call, then reads the process's own environment through Variable and a child's through
 * ChildVariable. The two can differ, because the marker that stops the autolaunch is meant for
 * this process alone.
 */
#include "SessionBus.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr const char* BusVariable = "DBUS_SESSION_BUS_ADDRESS";

// An unset variable gives nullopt and an empty one an empty string, so the tests can tell them
// apart.
std::optional<std::string> Variable(const char* name)
{
    const char* value = ::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// The value a child would see, from the environment that ChildEnvironment gives.
std::optional<std::string> ChildVariable(const char* name)
{
    const std::string prefix = std::string(name) + "=";
    // Comparing with the "=" included keeps a longer name with the same beginning from matching; a
    // null entry must not reach strncmp.
    for (char* entry : ChildEnvironment())
        if (entry && std::strncmp(entry, prefix.c_str(), prefix.size()) == 0)
            return std::string(entry + prefix.size());
    return std::nullopt;
}

// A listening socket at `path`, as a running bus has it.
int Listen(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and its last byte is never written, so the path stays terminated;
    // a longer one would be cut short.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd, 1), 0);
    return fd;
}

// Each case in a process of its own: the decision is taken once per process.
TEST(SessionBus, WithoutABusNoneIsAutolaunchedAndChildrenSeeTheEnvironmentAsItWas)
{
    TTempDir runtime;
    ::unsetenv(BusVariable);
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    PreventSessionBusAutolaunch();
    EXPECT_EQ(Variable(BusVariable), "disabled:");
    EXPECT_EQ(ChildVariable(BusVariable), std::nullopt);
    EXPECT_EQ(ChildVariable("XDG_RUNTIME_DIR"), runtime.Path());
}

TEST(SessionBus, AGivenAddressIsKept)
{
    ::setenv(BusVariable, "unix:path=/somewhere/bus", 1);
    PreventSessionBusAutolaunch();
    EXPECT_EQ(Variable(BusVariable), "unix:path=/somewhere/bus");
    EXPECT_EQ(ChildVariable(BusVariable), "unix:path=/somewhere/bus");
}

TEST(SessionBus, TheRuntimeFoldersBusIsKept)
{
    TTempDir runtime;
    // The socket has to be listening before the call and stays open until the checks are done.
    const int fd = Listen(runtime.File("bus"));
    ::unsetenv(BusVariable);
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    PreventSessionBusAutolaunch();
    EXPECT_EQ(Variable(BusVariable), std::nullopt) << "the bus library finds the socket itself";
    ::close(fd);
}

} // namespace
