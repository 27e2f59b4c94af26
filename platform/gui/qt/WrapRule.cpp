#include "WrapRule.h"

#include "UnbrokenRun.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace {

constexpr QTextOption::WrapMode WordWrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
constexpr QTextOption::WrapMode AnywhereWrap = QTextOption::WrapAnywhere;

void SetWrap(QPlainTextEdit& editor, QTextOption::WrapMode mode)
{
    if (editor.wordWrapMode() != mode)
        editor.setWordWrapMode(mode);
}

} // namespace

bool HasUnbrokenRun(QStringView text)
{
    return HasUnbrokenRun(std::u16string_view(text.utf16(), static_cast<size_t>(text.size())));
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
        if (static_cast<size_t>(block.length()) > UnbrokenRunLimit && HasUnbrokenRun(block.text())) {
            SetWrap(editor, AnywhereWrap);
            return;
        }
        if (block == last)
            return;
    }
}
