/*
 * A one-line text field whose text is held by a native EDIT; reading and setting convert between
 * its UTF-16 and the program's byte strings through TMemoLines. EN_CHANGE runs OnChange, for text
 * put in by SetText as well as for typing.
 */
#include "TEdit.h"

#include "win32/TMemoLines.h"
#include "win32/Widgets.h"

namespace {

// A one-line field: its change notifications run OnChange.
class TEditWidget final : public TControlWidget {
public:
    TEditWidget(TWinControl* parent, const char* name) : TControlWidget(parent, name)
    {
        CreateInner(L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE);
        // Zero asks for the largest limit the control allows, in place of its default.
        SendMessageW(Inner(), EM_SETLIMITTEXT, 0, 0);
    }

protected:
    void Notified(WORD code) override
    {
        if (code != EN_CHANGE)
            return;
        if (auto* edit = dynamic_cast<TEdit*>(Owner()); edit && edit->OnChange)
            edit->OnChange(edit);
    }
};

} // namespace

TEdit::TEdit(TWinControl* parent, const char* name) : TControl(new TEditWidget(parent, name)) {}

std::string TEdit::Text() const
{
    HWND edit = Widget(*this).Inner();
    const int length = GetWindowTextLengthW(edit);
    // One unit more for the terminating null, which GetWindowTextW writes but does not count:
    // "abc" takes a buffer of 4 and is cut back to 3.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(edit, text.data(), length + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return TMemoLines::ToBytes(text, "\n");
}

void TEdit::SetText(const std::string& text)
{
    std::wstring wide = TMemoLines::FromBytes(text);
    // One line: the breaks of a multi-line text go as spaces.
    for (wchar_t& c : wide)
        if (c == L'\r' || c == L'\n')
            c = L' ';
    SetWindowTextW(Widget(*this).Inner(), wide.c_str());
}

void TEdit::SelectAll()
{
    SendMessageW(Widget(*this).Inner(), EM_SETSEL, 0, -1);
}
