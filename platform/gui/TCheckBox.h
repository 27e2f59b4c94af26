#pragma once

#include "TControl.h"

#include <string>

class QCheckBox;

// A check box with its caption.
class TCheckBox final : public TControl {
    Q_OBJECT
public:
    TCheckBox(QWidget* parent, const char* name);

    void SetCaption(const std::string& caption);
    bool Checked() const;
    void SetChecked(bool on);
    QCheckBox* Box() const { return m_box; }

private:
    QCheckBox* m_box;
};
