#pragma once

#include <cstdint>

class QKeyEvent;

/// The key that a shortcut reads a key press as. A layout that types Latin letters gives the
/// letter the key types (so Ctrl+A is the key that types "a" under AZERTY too); a key that
/// types a letter of another script (Cyrillic, Greek, kana) reads as the Latin letter in its
/// place on a US layout, as the desktop's own shortcuts do. `scanCode` is the XKB key code
/// that X11 and Wayland report; every other key is returned as it is.
int ShortcutKey(int qtKey, uint32_t scanCode);

/// Makes a key event with Ctrl held carry its shortcut key, so that the form's keys and every
/// control's own shortcuts (select all, copy, undo) follow the same rule under any layout.
/// The event's text and native codes stay as they came.
void UseShortcutKey(QKeyEvent& event);
