#pragma once

#include "TControl.h"

#include <string>

// Shows a picture. Without Stretch or Center it is drawn unscaled from the top-left corner;
// Stretch scales it to the whole control; Center puts it in the middle, and Proportional
// then scales it down, keeping its proportions, only where it is larger than the control.
// Transparent leaves the pixels of the picture's bottom-left colour undrawn. AutoSize makes
// the picture's size the control's design size. Scaling is nearest-neighbour, so pixel art
// stays crisp.
class TImage final : public TControl {
public:
    TImage(TWinControl* parent, const char* name);

    void SetPicture(const TPicture& picture);
    /// Shows the picture at resource path `path`; where there is none, a plain picture of
    /// `width` x `height` in `fill`.
    void LoadPicture(const std::string& path, int width, int height, TColor fill);
    TPicture Picture() const;

    void SetAutoSize(bool on);
    void SetStretch(bool on);
    void SetCenter(bool on);
    void SetProportional(bool on);
    void SetTransparent(bool on);

    /// Where the picture lands inside the control.
    TRect PictureRect() const;
};
