#pragma once

#include "TControl.h"

class TDockLayout;

// A container that docks its children; BorderWidth insets them on every side.
class TPanel final : public TControl {
    Q_OBJECT
public:
    TPanel(QWidget* parent, const char* name);

    void SetBorderWidth(int width);

private:
    TDockLayout* m_dock;
};
