/*
 * Wraps a native BUTTON that toggles its own mark when clicked, so the checked state lives in the
 * window and is read and set there by message, with no copy here.
 */
#include "TCheckBox.h"

#include "win32/Widgets.h"

TCheckBox::TCheckBox(TWinControl* parent, const char* name) : TControl(new TControlWidget(parent, name))
{
    Widget(*this).CreateInner(L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP);
}

void TCheckBox::SetCaption(const std::string& caption)
{
    SetWindowTextW(Widget(*this).Inner(), ToWide(caption).c_str());
}

bool TCheckBox::Checked() const
{
    return SendMessageW(Widget(*this).Inner(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool on)
{
    SendMessageW(Widget(*this).Inner(), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}
