#include "TButton.h"

#include "TDockLayout.h"

#include <QPushButton>

TButton::TButton(QWidget* parent, const char* name) : TControl(parent, name), m_button(new QPushButton(this))
{
    auto* dock = new TDockLayout(this);
    dock->AddWidget(m_button, TAlign::Client);
    m_button->setObjectName(objectName() + QStringLiteral("Button"));
    // Enter belongs to the form (it previews keys), so no button is a default one.
    m_button->setAutoDefault(false);
    setFocusProxy(m_button);
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

void TButton::SetCaption(const std::string& caption)
{
    m_button->setText(QString::fromStdString(caption));
}
