#include "TButton.h"

#include "win32/Widgets.h"

namespace {

// A push button: its click, by the mouse or the keyboard, runs OnClick.
class TButtonWidget final : public TControlWidget {
public:
    TButtonWidget(TWinControl* parent, const char* name) : TControlWidget(parent, name)
    {
        CreateInner(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP);
    }

protected:
    void Notified(WORD code) override
    {
        if (code == BN_CLICKED && Owner() && Control().OnClick)
            Control().OnClick(&Control());
    }
};

} // namespace

TButton::TButton(TWinControl* parent, const char* name) : TControl(new TButtonWidget(parent, name)) {}

void TButton::SetCaption(const std::string& caption)
{
    SetWindowTextW(Widget(*this).Inner(), ToWide(caption).c_str());
}
