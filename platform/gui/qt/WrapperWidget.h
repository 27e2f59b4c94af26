#pragma once

#include "TDockLayout.h"
#include "qt/Widgets.h"

// The widget of a control that is one Qt widget of type T filling it, which takes the focus
// in its place; the inner widget's name is the control's with `innerSuffix` appended.
template <typename T>
class TWrapperWidget final : public TControlWidget {
public:
    TWrapperWidget(TWinControl* parent, const char* name, const char* innerSuffix)
        : TControlWidget(parent, name), m_inner(new T(this))
    {
        auto* dock = new TDockLayout(this);
        dock->AddWidget(m_inner, TAlign::Client);
        m_inner->setObjectName(objectName() + QString::fromLatin1(innerSuffix));
        setFocusProxy(m_inner);
    }
    T* Inner() const { return m_inner; }

private:
    T* m_inner;
};

/// The inner widget of `control`, whose widget is a TWrapperWidget<T>.
template <typename T>
T* InnerOf(const TControl& control)
{
    return static_cast<TWrapperWidget<T>&>(control.Native()).Inner();
}
