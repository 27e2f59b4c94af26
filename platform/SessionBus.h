#pragma once

#include <vector>

// Where no D-Bus session bus exists (a bare X server, startx from a console, cron, CI), the
// toolkit's accessibility bridge asks for one when the first window is shown, and the D-Bus
// library then autolaunches a bus (dbus-launch and a dbus-daemon) that outlives this process:
// one more for every start. The bus is found the way the library looks for it: the address in
// DBUS_SESSION_BUS_ADDRESS, else the user's socket "bus" in the runtime folder. Where neither
// is there, this process gets the address "disabled:", which every connection attempt
// refuses at once; where a bus exists nothing changes. Programs started from here get the
// environment as it was.

/// Makes this process refuse to autolaunch a session bus where none exists; call it before
/// the application object is made.
void PreventSessionBusAutolaunch();

/// The environment for a program started from here (null-terminated, pointing into the
/// process's own environment): the process's, without what PreventSessionBusAutolaunch put
/// in. Valid until the environment changes.
std::vector<char*> ChildEnvironment();
