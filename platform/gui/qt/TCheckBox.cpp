/*
 * Wraps a QCheckBox as a control; caption and state are written to and read from that inner widget
 * through BoxOf, so this code keeps no copy to update.
 */
#include "TCheckBox.h"

#include "qt/WrapperWidget.h"

#include <QCheckBox>

using TCheckBoxWidget = TWrapperWidget<QCheckBox>;

TCheckBox::TCheckBox(TWinControl* parent, const char* name)
    : TControl(new TCheckBoxWidget(parent, name, "Box"))
{
}

void TCheckBox::SetCaption(const std::string& caption)
{
    BoxOf(*this)->setText(QString::fromStdString(caption));
}

bool TCheckBox::Checked() const
{
    return BoxOf(*this)->isChecked();
}

void TCheckBox::SetChecked(bool on)
{
    BoxOf(*this)->setChecked(on);
}

QCheckBox* BoxOf(const TCheckBox& box)
{
    return InnerOf<QCheckBox>(box);
}
