/*
 * Makes a panel on a plain control widget and hands its border on.
 */
#include "TPanel.h"

#include "win32/Widgets.h"

TPanel::TPanel(TWinControl* parent, const char* name) : TControl(new TControlWidget(parent, name)) {}

void TPanel::SetBorderWidth(int width)
{
    Native().SetBorderWidth(width);
}
