/*
 * Converts between lines and one text through the virtual methods alone; the lines "a" and "b"
 * become "a\r\nb\r\n".
 */
#include "TStrings.h"

#include "SysUtils.h"

std::string TStrings::Text() const
{
    std::string text;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        text += Strings(i);
        text += "\r\n";
    }
    return text;
}

void TStrings::SetText(const std::string& text)
{
    BeginUpdate();
    Clear();
    for (std::string_view line : SplitLines(text))
        Add(std::string(line));
    EndUpdate();
}
