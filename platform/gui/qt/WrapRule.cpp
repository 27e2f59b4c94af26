#include "WrapRule.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Longer runs cost the word-boundary layout more than a few milliseconds per layout.
constexpr qsizetype UnbrokenRunLimit = 4096;

constexpr QTextOption::WrapMode WordWrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
constexpr QTextOption::WrapMode AnywhereWrap = QTextOption::WrapAnywhere;

// Word wrap may break after white space and around CJK characters (ideographs, kana,
// full-width forms), so long Japanese lines without spaces are no trouble to it.
bool IsBreakPoint(QChar c)
{
    constexpr char16_t CjkFirst = 0x2E80;
    constexpr char16_t CjkLast = 0x9FFF;
    constexpr char16_t CompatFirst = 0xF900;
    constexpr char16_t CompatLast = 0xFAFF;
    constexpr char16_t FullWidthFirst = 0xFF00;
    constexpr char16_t FullWidthLast = 0xFFEF;
    const char16_t u = c.unicode();
    return c.isSpace() || (u >= CjkFirst && u <= CjkLast) || (u >= CompatFirst && u <= CompatLast) ||
           (u >= FullWidthFirst && u <= FullWidthLast);
}

void SetWrap(QPlainTextEdit& editor, QTextOption::WrapMode mode)
{
    if (editor.wordWrapMode() != mode)
        editor.setWordWrapMode(mode);
}

} // namespace

bool HasUnbrokenRun(QStringView text)
{
    if (text.size() <= UnbrokenRunLimit)
        return false;
    qsizetype run = 0;
    for (const QChar c : text) {
        if (IsBreakPoint(c))
            run = 0;
        else if (++run > UnbrokenRunLimit)
            return true;
    }
    return false;
}

void FitWrapToText(QPlainTextEdit& editor, QStringView text)
{
    const QTextOption::WrapMode mode = HasUnbrokenRun(text) ? AnywhereWrap : WordWrap;
    if (editor.wordWrapMode() == mode)
        return;
    // A new wrap mode lays the whole document out again: the page that is leaving must not
    // be laid out once more at word boundaries on its way out.
    if (!editor.document()->isEmpty())
        editor.document()->clear();
    SetWrap(editor, mode);
}

void FitWrapToEdit(QPlainTextEdit& editor, int from, int added)
{
    if (editor.wordWrapMode() == AnywhereWrap)
        return;
    const QTextDocument* document = editor.document();
    const QTextBlock last = document->findBlock(from + added);
    for (QTextBlock block = document->findBlock(from); block.isValid(); block = block.next()) {
        if (block.length() > UnbrokenRunLimit && HasUnbrokenRun(block.text())) {
            SetWrap(editor, AnywhereWrap);
            return;
        }
        if (block == last)
            return;
    }
}
