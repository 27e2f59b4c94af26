#include "TForm.h"

// The GUI half's own widgets, of the window system this is built for (see CMakeLists.txt).
#include "Widgets.h"

// The calls that the form's window answers alike on every window system. Its caption, its
// place and size, the move by the mouse and the way forward are each half's own.

TForm::TForm(const char* name) : TWinControl(new TFormWidget(name)) {}

TForm::~TForm() = default;

void TForm::SetSizeBounds(TSize minimum, int rolledUpHeight)
{
    Widget(*this).SetSizeBounds({minimum.Width, minimum.Height}, rolledUpHeight);
}

void TForm::SetBorderStyle(TBorderStyle style)
{
    Widget(*this).SetBorderStyle(style);
}

void TForm::SetStayOnTop(bool on)
{
    Widget(*this).SetStayOnTop(on);
}

void TForm::SetTitleHeight(int height)
{
    Widget(*this).SetTitleHeight(height);
}

void TForm::SetKeyPreview(bool on)
{
    Widget(*this).SetKeyPreview(on);
}

void TForm::SetCenterOnFirstShow(bool on)
{
    Widget(*this).SetCenterOnFirstShow(on);
}

void TForm::Close()
{
    (void)Widget(*this).Close();
}

void TForm::Show()
{
    Widget(*this).Show();
}

void TForm::SetOwner(TForm& owner)
{
    Widget(*this).SetOwnerForm(Widget(owner));
}

int TForm::ShowModal()
{
    return Widget(*this).ShowModal();
}

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TForm::DoDestroy()
{
    if (OnDestroy)
        OnDestroy(this);
}
