#include "TImage.h"

// The GUI half's own widgets, of the window system this is built for (see CMakeLists.txt).
#include "Widgets.h"

// How the picture is laid out is the image's window's business on every window system; the
// picture itself, in the window system's own form, is each half's.

TImage::TImage(TWinControl* parent, const char* name) : TControl(new TImageWidget(parent, name)) {}

void TImage::SetAutoSize(bool on)
{
    Widget(*this).SetAutoSize(on);
}

void TImage::SetStretch(bool on)
{
    Widget(*this).SetStretch(on);
}

void TImage::SetCenter(bool on)
{
    Widget(*this).SetCenter(on);
}

void TImage::SetProportional(bool on)
{
    Widget(*this).SetProportional(on);
}

void TImage::SetTransparent(bool on)
{
    Widget(*this).SetTransparent(on);
}
