#pragma once

#include "TControl.h"

#include <string>

// A line of text drawn in the control's font, aligned as asked (left and top by default).
// With AutoSize the design size follows the text.
class TLabel final : public TControl {
public:
    TLabel(TWinControl* parent, const char* name);

    void SetCaption(const std::string& caption);
    std::string Caption() const;
    /// Where the text lies across the control and down it.
    void SetAlignment(TAlignment alignment, TTextLayout layout);
    void SetAutoSize(bool on);
    void SetTextColor(TColor color);
    TColor TextColor() const;
};
