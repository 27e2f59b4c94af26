#pragma once

#include <QStringView>

class QPlainTextEdit;

// The editor's word wrap, chosen by the text it shows. Breaking at word boundaries lays out a
// line with no place to break in time that grows with the square of its length (a pasted
// hex dump or base64 block of a megabyte takes minutes, and again after every key), while
// breaking anywhere is linear. The wrap mode belongs to the whole document, so a page that
// holds such a run is wrapped anywhere and every other page at word boundaries. Only the
// display changes: a line stays one line.

/// HasUnbrokenRun (see UnbrokenRun.h) of the editor's text.
bool HasUnbrokenRun(QStringView text);

/// Sets the wrap mode that text `text` wants, before it goes into `editor`. When the mode
/// changes, the editor's old text is taken out first, so it is never laid out again in the
/// new mode.
void FitWrapToText(QPlainTextEdit& editor, QStringView text);

/// Switches `editor` to breaking anywhere when a block touched by the edit of `added`
/// characters at `from` now holds an unbroken run; the text stays as it is.
void FitWrapToEdit(QPlainTextEdit& editor, int from, int added);
