#pragma once

class QMessageBox;
class QString;

/// The width a framed window needs for its title bar to show `caption` whole: the caption in
/// the title font (or the application's, where that is wider), with room for the frame's
/// buttons and edges on either side.
int CaptionWidth(const QString& caption);

/// Makes the message box at least as wide as its caption needs; due before it is shown.
void FitCaption(QMessageBox& box);
