/*
 * Wraps a Qt check box that fills the control; the caption and the checked state live in that box
 * alone.
 */
#include "TCheckBox.h"

#include "TDockLayout.h"

#include <QCheckBox>

TCheckBox::TCheckBox(QWidget* parent, const char* name) : TControl(parent, name), m_box(new QCheckBox(this))
{
    auto* dock = new TDockLayout(this);
    dock->AddWidget(m_box, TAlign::Client);
    m_box->setObjectName(objectName() + QStringLiteral("Box"));
    // Focus given to the control goes on to the box.
    setFocusProxy(m_box);
}

void TCheckBox::SetCaption(const std::string& caption)
{
    m_box->setText(QString::fromStdString(caption));
}

bool TCheckBox::Checked() const
{
    return m_box->isChecked();
}

void TCheckBox::SetChecked(bool on)
{
    m_box->setChecked(on);
}
