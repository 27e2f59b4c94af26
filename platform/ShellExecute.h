#pragma once

#include <functional>
#include <string>

// Opening a document, a folder or a web address with whatever the user's desktop associates
// with it. The real opener starts `xdg-open` (or the program that the environment variable
// PAGEMEMO_OPENER names, for end-to-end tests) with the target as its one argument, never
// through a shell, and does not wait for it: the opener runs detached in its own session, so
// the GUI never blocks on it and no zombie is left behind.

/// Something that opens `target` with `workDir` as the working directory; true when the
/// request was accepted.
using TShellOpener = std::function<bool(const std::string& target, const std::string& workDir)>;

/// Hands `target` to the opener in force; false without asking it for an empty target or a
/// target or folder holding a NUL byte. A target that begins with "-" goes as the absolute
/// path it names in `workDir`, so that the opener never takes it for an option.
bool ShellExecute(const std::string& target, const std::string& workDir);

/// Installs `opener` in place of the real one (an empty one restores it); returns the
/// previous one. Tests use it to record requests without starting a browser.
TShellOpener InstallShellOpener(TShellOpener opener);

/// The real opener: starts `program` (a path, or a name looked up in PATH) detached with
/// `target` as its only argument in `workDir` (empty: the current folder). True once the
/// program has been executed; false when it cannot be found, executed or moved into
/// `workDir`. What the program then does with the target is no longer seen.
bool SpawnDetached(const std::string& program, const std::string& target, const std::string& workDir);
