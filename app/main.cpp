// The entry point: one copy at a time, the application title, the main window, the loop.

#include "Main.h"
#include "Params.h"
#include "TApplication.h"
#include "TInstanceGuard.h"

namespace {

constexpr const char* GuardName = "{4755072D-8284-4B38-8059-2CA59583CE46}";
constexpr const char* Title = "テンプレート";

} // namespace

int main(int argc, char** argv)
{
    // Held until the process ends, so a copy started while the pages are written still ends.
    static TInstanceGuard guard(GuardName);
    if (guard.HeldElsewhere())
        return 0;

    TApplication app(argc, argv);
    // The application object has taken its own options out of argv; the rest are ours.
    SetParams(argc, argv);
    app.SetTitle(Title);
    app.CreateForm(MainForm);
    app.Run();
    app.DestroyForms();
    return 0;
}
