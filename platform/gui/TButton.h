#pragma once

#include "TControl.h"

#include <string>

class QPushButton;

// A push button; OnClick runs when it is pressed, by the mouse or by the keyboard.
class TButton final : public TControl {
    Q_OBJECT
public:
    TButton(QWidget* parent, const char* name);

    void SetCaption(const std::string& caption);
    QPushButton* Button() const { return m_button; }

private:
    QPushButton* m_button;
};
