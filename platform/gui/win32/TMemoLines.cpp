#include "TMemoLines.h"

#include "Utf16Text.h"
#include "win32/TMemoUndo.h"
#include "win32/Widgets.h"

#include <functional>

namespace {

constexpr wchar_t NulStandIn = ByteStandInBase;

size_t PrintOf(std::string_view bytes)
{
    return std::hash<std::string_view>{}(bytes);
}

} // namespace

std::wstring TMemoLines::FromBytes(std::string_view bytes)
{
    const std::u16string text = BytesToUtf16(bytes, true);
    std::wstring out;
    out.reserve(text.size() + text.size() / 16);
    for (const char16_t c : text) {
        if (c == u'\n')
            out += L"\r\n";
        else if (c == 0)
            out += NulStandIn; // EDIT ends its text at a NUL
        else
            out += static_cast<wchar_t>(c);
    }
    return out;
}

std::string TMemoLines::ToBytes(std::wstring_view text, std::string_view lineBreak)
{
    std::u16string units;
    units.reserve(text.size());
    std::string out;
    const auto flush = [&] {
        out += Utf16ToBytes(units);
        units.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            flush();
            out += lineBreak;
        } else {
            units += c == NulStandIn ? u'\0' : static_cast<char16_t>(c);
        }
    }
    flush();
    return out;
}

std::wstring TMemoLines::EditText() const
{
    HWND edit = m_memo.Editor();
    const int length = GetWindowTextLengthW(edit);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(edit, text.data(), length + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

int TMemoLines::Count() const
{
    const std::string text = Text();
    int count = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++count;
    return count;
}

std::string TMemoLines::Strings(int index) const
{
    const std::string text = Text();
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            return {};
        start = end + 2;
    }
    const size_t end = text.find("\r\n", start);
    return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

void TMemoLines::Clear()
{
    m_pending = true;
    m_pendingIsStored = false;
    m_pendingText.clear();
    if (m_updates == 0)
        Flush();
}

void TMemoLines::Add(const std::string& line)
{
    if (!m_pending) {
        m_pending = true;
        m_pendingText = EditText();
    }
    m_pendingIsStored = false;
    if (!m_pendingText.empty() && !m_pendingText.ends_with(L"\r\n"))
        m_pendingText += L"\r\n";
    m_pendingText += FromBytes(line);
    m_pendingText += L"\r\n";
    if (m_updates == 0)
        Flush();
}

void TMemoLines::BeginUpdate()
{
    ++m_updates;
}

void TMemoLines::EndUpdate()
{
    if (m_updates == 0 || --m_updates > 0)
        return;
    Flush();
}

void TMemoLines::Flush()
{
    if (!m_pending)
        return;
    m_pending = false;
    std::wstring text;
    text.swap(m_pendingText);
    Put(std::move(text), m_pendingIsStored);
    m_pendingIsStored = false;
}

void TMemoLines::Put(std::wstring text, bool stored)
{
    HWND edit = m_memo.Editor();
    TMemoUndo& undo = m_memo.Undo();
    const bool paged = stored && m_expected >= 0;
    const bool leaving = paged && m_shown >= 0 && m_expected != m_shown;
    // The page coming gives up its place among those kept before the page leaving takes one.
    TEditHistory history = paged && (leaving || m_shown < 0) ? m_histories.Take(m_expected) : TEditHistory();
    if (paged && m_shown >= 0) {
        TState& left = m_states[m_shown];
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&left.Start),
                     reinterpret_cast<LPARAM>(&left.End));
        left.TopLine = static_cast<int>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
        left.Print = PrintOf(Text());
        left.UnitsPrint = undo.TextPrint();
        left.LastLineOpen = !undo.EndsInLineBreak();
        if (leaving)
            m_histories.Keep(m_shown, undo.TakeHistory(), undo.Characters());
    }
    // A page comes back as it was left: the bytes stored end its last line, which the page
    // left may not have done.
    bool sameUnits = false;
    if (paged) {
        if (const auto kept = m_states.find(m_expected); kept != m_states.end()) {
            const std::wstring_view units(text);
            if (kept->second.LastLineOpen && units.ends_with(L"\r\n") &&
                PrintOfUnits(units.substr(0, units.size() - 2)) == kept->second.UnitsPrint)
                text.resize(text.size() - 2);
            sameUnits = PrintOfUnits(text) == kept->second.UnitsPrint;
        }
    }
    m_memo.FitWrapToText(text);
    edit = m_memo.Editor();
    m_memo.m_setting = true;
    SetWindowTextW(edit, text.c_str());
    m_memo.m_setting = false;
    undo.Reset(std::move(text));
    SendMessageW(edit, EM_SETMODIFY, stored ? FALSE : TRUE, 0);
    // The EDIT's own undo would bring back the text that was there before: another page's, say.
    SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    if (paged) {
        const bool again = !leaving && m_shown >= 0;
        m_shown = m_expected;
        m_expected = -1;
        const auto kept = m_states.find(m_shown);
        const bool asLeft = kept != m_states.end() && kept->second.Print == PrintOf(Text());
        // Putting a page in adds nothing to its history; a page whose text changed while it was
        // away (its bytes, or only how its lines end) starts a new one, which would otherwise
        // undo into another text.
        if (again)
            history = undo.TakeHistory();
        undo.SetHistory(asLeft && sameUnits ? std::move(history) : TEditHistory());
        if (asLeft) {
            SendMessageW(edit, EM_SETSEL, kept->second.Start, kept->second.End);
            // The selection may have scrolled the caret into view: the scroll counts from the
            // line shown first now.
            const auto top = static_cast<int>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
            SendMessageW(edit, EM_LINESCROLL, 0, kept->second.TopLine - top);
        } else {
            SendMessageW(edit, EM_SETSEL, 0, 0);
        }
    } else {
        // A text of the program's own, or one that is no page of the run's: no history.
        undo.SetHistory(TEditHistory());
        if (stored)
            m_shown = -1;
    }
    if (auto* memo = dynamic_cast<TMemo*>(m_memo.Owner()); memo && memo->OnChange)
        memo->OnChange(memo);
}

std::string TMemoLines::Text() const
{
    std::string text = ToBytes(EditText(), "\r\n");
    if (!text.empty() && !text.ends_with("\r\n"))
        text += "\r\n";
    return text;
}

void TMemoLines::SetText(const std::string& text)
{
    m_pending = true;
    m_pendingIsStored = true;
    m_pendingText = FromBytes(text);
    if (m_updates == 0)
        Flush();
}

bool TMemoLines::Changed() const
{
    return SendMessageW(m_memo.Editor(), EM_GETMODIFY, 0, 0) != 0;
}

void TMemoLines::MarkUnchanged()
{
    SendMessageW(m_memo.Editor(), EM_SETMODIFY, FALSE, 0);
}
