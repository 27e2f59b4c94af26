#include "SessionBus.h"

#include <stdlib.h>

// Windows has no session bus to autolaunch: nothing is changed, and programs started from
// here get the process's environment.

void PreventSessionBusAutolaunch() {}

std::vector<char*> ChildEnvironment()
{
    std::vector<char*> entries;
    for (char** entry = _environ; entry && *entry; ++entry)
        entries.push_back(*entry);
    entries.push_back(nullptr);
    return entries;
}
