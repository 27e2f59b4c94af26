#include "TButton.h"

#include "qt/WrapperWidget.h"

#include <QPushButton>

using TButtonWidget = TWrapperWidget<QPushButton>;

TButton::TButton(TWinControl* parent, const char* name) : TControl(new TButtonWidget(parent, name, "Button"))
{
    QPushButton* button = ButtonOf(*this);
    // Enter belongs to the form (it previews keys), so no button is a default one.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, &Native(), [this] {
        if (OnClick)
            OnClick(this);
    });
}

void TButton::SetCaption(const std::string& caption)
{
    ButtonOf(*this)->setText(QString::fromStdString(caption));
}

QPushButton* ButtonOf(const TButton& button)
{
    return InnerOf<QPushButton>(button);
}
