#pragma once

#include <string>

class QWidget;

/// Shows the desktop's small standard about dialog for `application`, over `owner`: the
/// application's name, `other` when given, the operating system and the Qt version. Returns
/// when the dialog is closed.
void ShellAbout(QWidget* owner, const std::string& application, const std::string& other);
