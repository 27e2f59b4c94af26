#pragma once

#include "TControl.h"

#include <string>

// A one-line text field. Its text is bytes, kept through the editor exactly like the memo's.
class TEdit final : public TControl {
public:
    TEdit(TWinControl* parent, const char* name);

    /// The text as bytes.
    std::string Text() const;
    void SetText(const std::string& text);
    /// Selects the whole text.
    void SelectAll();

    /// Runs after every change of the text.
    TNotifyEvent OnChange;
};
