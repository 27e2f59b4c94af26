#pragma once

// Shows the busy cursor over every window of the program while it lives. The event loop does
// not run meanwhile: input that arrives waits, in order, until the work is over.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
