/*
 * Checks which key a shortcut is matched by when the keyboard layout types something other than
 * Latin letters. The first test calls ShortcutKey directly with the typed Qt key and the key's
 * hardware code. The second sends key events to a QPlainTextEdit and looks at selection and text,
 * so that the editor's built-in Ctrl+A is held to the same rule.
 */
#include "ShortcutKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// XKB key codes of a few keys, named by what they type on a US layout.
constexpr uint32_t KeyQ = 24;
constexpr uint32_t KeyY = 29;
constexpr uint32_t KeyP = 33;
// XKB codes are the Linux input codes plus 8: the A key is 30 there and 38 here.
constexpr uint32_t KeyA = 38;
constexpr uint32_t KeyL = 46;
constexpr uint32_t KeySemicolon = 47;
constexpr uint32_t KeyApostrophe = 48;
constexpr uint32_t KeyN = 57;
constexpr uint32_t KeyM = 58;
constexpr uint32_t KeyEscape = 9;

struct TShortcutCase {
    const char* Name;
    int Typed; // the Qt key the layout makes of the key
    uint32_t ScanCode;
    int Shortcut;
};

TEST(ShortcutKeyTest, LatinLayoutsKeepTheirLettersOtherScriptsTakeTheUsPlace)
{
    // Latin letters and punctuation keep the typed key, even where it sits elsewhere on a US
    // keyboard. A Cyrillic or Greek letter takes the US letter of its place: 0x424 with code 38
    // gives Key_A. It stays as typed if that place has no US letter, as with code 47, or if the
    // code is 0.
    const TShortcutCase cases[] = {
        {"us a", Qt::Key_A, KeyA, Qt::Key_A},
        {"fr a on the US Q key", Qt::Key_A, KeyQ, Qt::Key_A},
        {"fr q on the US A key", Qt::Key_Q, KeyA, Qt::Key_Q},
        {"fr m on the US semicolon key", Qt::Key_M, KeySemicolon, Qt::Key_M},
        {"fr comma on the US M key", Qt::Key_Comma, KeyM, Qt::Key_Comma},
        {"de z on the US Y key", Qt::Key_Z, KeyY, Qt::Key_Z},
        {"de a-umlaut", Qt::Key_Adiaeresis, KeyApostrophe, Qt::Key_Adiaeresis},
        {"ru ef on the A key", 0x424, KeyA, Qt::Key_A},
        {"ru te on the N key", 0x422, KeyN, Qt::Key_N},
        {"ru ze on the P key", 0x417, KeyP, Qt::Key_P},
        {"ru de on the L key", 0x414, KeyL, Qt::Key_L},
        {"ru zhe where US has no letter", 0x416, KeySemicolon, 0x416},
        {"gr alpha", 0x391, KeyA, Qt::Key_A},
        {"gr nu", 0x39D, KeyN, Qt::Key_N},
        {"gr pi", 0x3A0, KeyP, Qt::Key_P},
        {"gr semicolon on the US Q key", Qt::Key_Semicolon, KeyQ, Qt::Key_Semicolon},
        {"no key code, as offscreen", 0x424, 0, 0x424},
        {"escape", Qt::Key_Escape, KeyEscape, Qt::Key_Escape},
    };
    for (const TShortcutCase& c : cases)
        EXPECT_EQ(ShortcutKey(c.Typed, c.ScanCode), c.Shortcut) << c.Name;
}

// A key press and release as the window system delivers them to the editor.
void Press(QWidget& to, int key, uint32_t scanCode, Qt::KeyboardModifiers modifiers, const QString& text)
{
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        // The scan code travels as the event's native code, the only trace of the key's place on
        // the keyboard. sendEvent returns after delivery, so the event can live on the stack.
        QKeyEvent event(type, key, modifiers, scanCode, 0, 0, text);
        QApplication::sendEvent(&to, &event);
    }
}

struct TEditorCase {
    const char* Name;
    int Key;
    uint32_t ScanCode;
    Qt::KeyboardModifiers Modifiers;
    const char* Selected;
    const char* Text;
};

TEST(ShortcutKeyTest, TheEditorsOwnSelectAllFollowsTheSameRule)
{
    // Ctrl+Q on the US A key must select nothing, since Q is already a Latin letter.
    const TEditorCase cases[] = {
        {"ru Ctrl+ef", 0x424, KeyA, Qt::ControlModifier, "ab", "ab"},
        {"gr Ctrl+alpha", 0x391, KeyA, Qt::ControlModifier, "ab", "ab"},
        {"fr Ctrl+q on the US A key", Qt::Key_Q, KeyA, Qt::ControlModifier, "", "ab"},
        {"ru ef without Ctrl is typed", 0x424, KeyA, Qt::NoModifier, "", "abф"},
    };
    for (const TEditorCase& c : cases) {
        QPlainTextEdit editor;
        editor.setPlainText(QStringLiteral("ab"));
        // With the cursor at the end, nothing is selected beforehand and a typed letter is
        // appended, giving "abф".
        editor.moveCursor(QTextCursor::End);
        // Only keys above 0xFF carry text here: 0x424 is the capital letter, lowered to "ф", while
        // Key_Q sends none.
        const QString text = c.Key > 0xFF ? QString(QChar(c.Key)).toLower() : QString();
        Press(editor, c.Key, c.ScanCode, c.Modifiers, text);
        EXPECT_EQ(editor.textCursor().selectedText().toStdString(), c.Selected) << c.Name;
        // Checking the text as well shows that a shortcut did not also type its letter.
        EXPECT_EQ(editor.toPlainText().toStdString(), c.Text) << c.Name;
    }
}

} // namespace
