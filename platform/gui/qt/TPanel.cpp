/*
 * A control whose widget gets a dock layout; the border width becomes that layout's margins.
 */
#include "TPanel.h"

#include "TDockLayout.h"
#include "qt/Widgets.h"

TPanel::TPanel(TWinControl* parent, const char* name) : TControl(new TControlWidget(parent, name))
{
    new TDockLayout(&Native());
}

void TPanel::SetBorderWidth(int width)
{
    Native().layout()->setContentsMargins(width, width, width, width);
}
