#include "TEncoding.h"

// The legacy code page of the page files, the same on every system. Linux has no ANSI code
// page: the files that come from the Windows systems this program's texts are written for are
// in 932, which is also the ANSI code page of those systems, so a Windows build reads them
// through the same table (Cp932Table.h) and gives the same bytes back whatever the system's
// own settings. A system whose files are in another code page is one more TEncoding here.
const TEncoding& LegacyEncoding()
{
    return Cp932Encoding();
}
