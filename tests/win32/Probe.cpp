// A second process for the Windows tests: takes the single-instance guard or the folder lock
// and tells by its exit status what it found, or sends a second start's request, so a test
// can see what a second copy of the program would see.
#include "TActivationChannel.h"
#include "TFolderLock.h"
#include "TInstanceGuard.h"

#include <string_view>

namespace {

enum TFound : int { Held = 0, HeldElsewhere = 1, Failed = 2, Usage = 3 };

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Usage;
    const std::string_view what = argv[1];
    if (what == "guard") {
        const TInstanceGuard guard(argv[2]);
        return guard.HeldElsewhere() ? HeldElsewhere : guard.Held() ? Held : Failed;
    }
    if (what == "folder") {
        const TFolderLock lock(argv[2]);
        return lock.HeldElsewhere() ? HeldElsewhere : lock.Held() ? Held : Failed;
    }
    if (what == "activate")
        return TActivationChannel::Send(-1, argv[2]) ? Held : Failed;
    return Usage;
}
