// The entry point: one copy at a time, the application title and icon, the main window and
// the about box, the loop.

#include "Main.h"
#include "About.h"
#include "AppFiles.h"
#include "Files.h"
#include "Find.h"
#include "InfoOptions.h"
#include "Params.h"
#include "SessionBus.h"
#include "SysUtils.h"
#include "TActivationChannel.h"
#include "TApplication.h"
#include "TFolderLock.h"
#include "TInstanceGuard.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* GuardName = "{4755072D-8284-4B38-8059-2CA59583CE46}";
constexpr const char* Title = "テンプレート";
// What the desktop knows the program by: its windows' class and its desktop entry.
constexpr const char* ProgramName = "pagememo";
constexpr const char* MainIcon = ":/skin/MainIcon.bmp";
constexpr int ExitPagesNotWritten = 1;
// Said when the copy runs without the single-instance guard: "cannot prevent a second start".
constexpr const char* NoGuard = "多重起動を防げません: ";

// A settings write killed half way leaves its temporary file beside the settings file. Once
// this copy holds the settings file's folder (the page file's, where the two share one), no
// other copy writes there, so any such file now is a leftover.
void RemoveSettingsLeftovers()
{
    const std::string settings = AppFileName(".ini");
    static TFolderLock settingsFolder(ExtractFilePath(settings));
    if (settingsFolder.Held())
        RemoveStaleTemporaries(settings);
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before the guard: asking a running copy's version neither stops this start
    // nor disturbs that copy.
    if (const std::optional<int> answered = AnswerInfoOption(argc, argv, WriteToStandardOutput))
        return *answered;
    // Held until the process ends, so a copy started while the pages are written still ends.
    static TInstanceGuard guard(GuardName);
    if (guard.HeldElsewhere()) {
        // Started again, the user most likely wants the window: the running copy brings it
        // forward. Whether or not the request gets there, this start ends as silently.
        (void)TActivationChannel::Send(guard.Folder(), TActivationChannel::LauncherToken());
        return 0;
    }
    // A copy without the guard runs, but never unseen: whoever started it learns why.
    if (!guard.Held())
        std::fprintf(stderr, "%s: %s%s.\n", ProgramName, NoGuard, guard.Refusal().c_str());
    // Whatever the guard decided (it may have found no safe place), a copy whose page file
    // another process keeps as its store ends here as silently, before it reads anything.
    // The folder is the one of the file that the page file's name leads to, as the store
    // resolves it, since that is the file read and replaced. Held as long as the guard; the
    // page store takes the same hold for its own life.
    static TFolderLock pageFolder(ExtractFilePath(ResolvedFileName(AppFileName(".dat"))));
    if (pageFolder.HeldElsewhere())
        return 0;
    RemoveSettingsLeftovers();
    // Before the toolkit starts: without a session bus, its first window would have one
    // autolaunched that outlives us.
    PreventSessionBusAutolaunch();

    TApplication app(argc, argv, ProgramName);
    // The application object has taken its own options out of argv; the rest are ours.
    SetParams(argc, argv);
    app.SetTitle(Title);
    // Before any form: the about box takes its picture from the icon when it is created. The
    // icon is the skin's, when the skin has one.
    app.SetIcon(std::string(MainIcon));
    app.CreateForm(MainForm);
    if (guard.Held())
        app.ListenForSecondStarts(guard.Folder());
    // When the display goes (the X server or the compositor ends, the connection breaks) the
    // toolkit ends the process with exit() from inside the loop: no close, no destroy steps.
    // What was typed since the last autosave is written on that way out too.
    std::atexit(TMainForm::WriteAtAbruptEnd);
    // Made right after the first frame: the first paint needs nothing of it. The find box is
    // made when it is first asked for.
    app.CreateFormAfterFirstPaint(AboutBox);
    app.Run();
    // A failed exit write has been reported and the pages rescued, but they are not where
    // they belong: whoever started us is told so.
    return app.DestroyForms() ? 0 : ExitPagesNotWritten;
}
