/*
 * Adds commands to a form's system menu and routes the ids chosen from it. Choices reach
 * TImpl::Choose by two paths: the form widget's OnMenuCommand callback, and Popup, which OnMenuKey
 * triggers and which reads the chosen id itself. Choose answers false for ids it does not own,
 * leaving them to its caller. The callbacks capture this object and the destructor still uses the
 * form's window, so that window must outlive it.
 */
#include "TWindowMenu.h"

#include "TForm.h"
#include "win32/Widgets.h"

#include <algorithm>

// The window's own system menu, which the window system opens with Alt+Space and the forms
// append to; TFormWidget hands the commands it carries to Choose.
struct TWindowMenu::TImpl {
    TImpl(TWindowMenu& owner, TForm& form) : Owner(owner), Form(form) {}

    HMENU Menu() const { return GetSystemMenu(Widget(Form).Handle(), FALSE); }

    bool Choose(int id)
    {
        // SC::Close counts as ours though it is never appended, so OnCommand can take over
        // closing.
        const bool ours = id == SC::Close || std::find(Ids.begin(), Ids.end(), id) != Ids.end();
        if (!ours)
            return false;
        if (Owner.OnCommand)
            Owner.OnCommand(id);
        else
            StandardCommand(Form, id);
        return true;
    }

    TWindowMenu& Owner;
    TForm& Form;
    std::vector<int> Ids; // the commands appended
};

TWindowMenu::TWindowMenu(TForm& window) : m_impl(std::make_unique<TImpl>(*this, window))
{
    Widget(window).OnMenuCommand = [this](int id) { return m_impl->Choose(id); };
    Widget(window).OnMenuKey = [this] { Popup(); };
}

TWindowMenu::~TWindowMenu()
{
    Widget(m_impl->Form).OnMenuCommand = nullptr;
    Widget(m_impl->Form).OnMenuKey = nullptr;
    // TRUE discards the window's modified copy of the menu, and the appended items with it.
    GetSystemMenu(Widget(m_impl->Form).Handle(), TRUE); // back to the system's own
}

void TWindowMenu::AppendSeparator()
{
    AppendMenuW(m_impl->Menu(), MF_SEPARATOR, 0, nullptr);
}

void TWindowMenu::Append(int id, const std::string& text)
{
    m_impl->Ids.push_back(id);
    AppendMenuW(m_impl->Menu(), MF_STRING, static_cast<UINT_PTR>(id), ToWide(text).c_str());
}

std::vector<TMenuItem> TWindowMenu::Items() const
{
    std::vector<TMenuItem> items;
    HMENU menu = m_impl->Menu();
    // A failed count is -1, so the loop does not run and the list stays empty.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        wchar_t text[256] = {};
        info.dwTypeData = text;
        info.cch = 255;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info))
            continue;
        if (info.fType & MFT_SEPARATOR)
            items.push_back({});
        else
            items.push_back({static_cast<int>(info.wID), FromWide(text)});
    }
    return items;
}

void TWindowMenu::Popup()
{
    HWND window = Widget(m_impl->Form).Handle();
    HWND focus = GetFocus();
    RECT r;
    GetWindowRect(window, &r);
    // TPM_RETURNCMD makes the chosen id the return value instead of a message; 0 means nothing was
    // chosen.
    const int id = static_cast<int>(TrackPopupMenu(
        m_impl->Menu(), TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, r.left, r.top, 0, window, nullptr));
    // A modal menu does not give the focus back to the control that had it.
    if (focus && IsWindow(focus))
        SetFocus(focus);
    // A system id such as SC_MOVE is refused by Choose, so it is posted as the WM_SYSCOMMAND the
    // menu would have sent.
    if (id != 0 && !m_impl->Choose(id))
        PostMessageW(window, WM_SYSCOMMAND, static_cast<WPARAM>(id), 0);
}

void TWindowMenu::StandardCommand(TForm& window, int id)
{
    if (id == SC::Close)
        window.Close();
}
