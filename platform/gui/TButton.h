#pragma once

#include "TControl.h"

#include <string>

// A push button; OnClick runs when it is pressed, by the mouse or by the keyboard.
class TButton final : public TControl {
public:
    TButton(TWinControl* parent, const char* name);

    void SetCaption(const std::string& caption);
};
