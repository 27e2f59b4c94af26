#pragma once

#include "TControl.h"

#include <string>

// A check box with its caption.
class TCheckBox final : public TControl {
public:
    TCheckBox(TWinControl* parent, const char* name);

    void SetCaption(const std::string& caption);
    bool Checked() const;
    void SetChecked(bool on);
};
