/*
 * Docks its children through a layout whose margins on all four sides are the border width.
 */
#include "TPanel.h"

#include "TDockLayout.h"

TPanel::TPanel(QWidget* parent, const char* name) : TControl(parent, name), m_dock(new TDockLayout(this)) {}

void TPanel::SetBorderWidth(int width)
{
    m_dock->setContentsMargins(width, width, width, width);
}
