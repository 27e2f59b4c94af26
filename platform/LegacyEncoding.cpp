#include "TEncoding.h"

// The legacy code page of this system's page files. Linux has no ANSI code page: the files
// that come from the Windows systems this program's texts are written for are in 932. A build
// for Windows answers with an encoding over the system's own ANSI code page instead.
const TEncoding& LegacyEncoding()
{
    return Cp932Encoding();
}
