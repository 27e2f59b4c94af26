#include "ShortcutKey.h"

#include <QChar>
#include <QKeyEvent>

#include <string_view>

namespace {

// The letter keys of a US layout by XKB key code (the evdev code plus 8), row by row: the
// codes are the keys' places on the keyboard, whatever the layout makes them type.
struct TKeyRow {
    uint32_t First;
    std::string_view Letters;
};
constexpr TKeyRow UsLetterRows[] = {{24, "QWERTYUIOP"}, {38, "ASDFGHJKL"}, {52, "ZXCVBNM"}};

// The Qt key of the US layout's letter at this key code, or 0 where a US layout has none.
int UsLetterAt(uint32_t scanCode)
{
    for (const TKeyRow& row : UsLetterRows)
        if (scanCode >= row.First && scanCode - row.First < row.Letters.size())
            return Qt::Key_A + (row.Letters[scanCode - row.First] - 'A');
    return 0;
}

// Qt names a key that types a character by that character's upper-case code point.
bool IsNonLatinLetter(int qtKey)
{
    if (qtKey <= 0 || qtKey > static_cast<int>(QChar::LastValidCodePoint))
        return false;
    const auto codePoint = static_cast<char32_t>(qtKey);
    return QChar::isLetter(codePoint) && QChar::script(codePoint) != QChar::Script_Latin;
}

// QKeyEvent has no setter for its key, which it keeps in a protected member; a pointer to that
// member, formed inside a derived class as the language allows, reaches it on any key event.
struct TKeyEventAccess : QKeyEvent {
    static void SetKey(QKeyEvent& event, int key) { event.*(&TKeyEventAccess::m_key) = key; }
};

} // namespace

int ShortcutKey(int qtKey, uint32_t scanCode)
{
    if (!IsNonLatinLetter(qtKey))
        return qtKey;
    const int latin = UsLetterAt(scanCode);
    return latin != 0 ? latin : qtKey;
}

void UseShortcutKey(QKeyEvent& event)
{
    if (!event.modifiers().testFlag(Qt::ControlModifier))
        return;
    TKeyEventAccess::SetKey(event, ShortcutKey(event.key(), event.nativeScanCode()));
}
