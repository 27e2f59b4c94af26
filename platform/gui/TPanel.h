#pragma once

#include "TControl.h"

// A container that docks its children; BorderWidth insets them on every side.
class TPanel final : public TControl {
public:
    TPanel(TWinControl* parent, const char* name);

    void SetBorderWidth(int width);
};
