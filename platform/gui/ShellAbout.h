#pragma once

#include <string>

class TForm;

/// Shows the desktop's small standard about dialog for `application`, over `owner`: the
/// application's name, `other` when given, the operating system and the toolkit's version. Returns
/// when the dialog is closed.
void ShellAbout(TForm* owner, const std::string& application, const std::string& other);
