#include "ShellAbout.h"

#include "TApplication.h"
#include "TForm.h"
#include "win32/Widgets.h"

#include <shellapi.h>

// shellapi.h names the wide call ShellAbout too; ours is the platform's own.
#undef ShellAbout

void ShellAbout(TForm* owner, const std::string& application, const std::string& other)
{
    HICON icon = Application ? IconOf(Application->Icon(32)) : nullptr;
    ShellAboutW(owner ? Widget(*owner).Handle() : nullptr, ToWide(application).c_str(), ToWide(other).c_str(),
                icon);
    if (icon)
        DestroyIcon(icon);
}
