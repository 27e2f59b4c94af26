/*
 * Wraps a QLineEdit as a control whose text goes in and out as bytes, converted by the codec
 * functions on each call.
 */
#include "TEdit.h"

#include "TextCodec.h"
#include "qt/WrapperWidget.h"

#include <QLineEdit>

using TEditWidget = TWrapperWidget<QLineEdit>;

TEdit::TEdit(TWinControl* parent, const char* name) : TControl(new TEditWidget(parent, name, "Editor"))
{
    // textChanged also fires when SetText alters the text, so OnChange is not limited to typing.
    QObject::connect(EditorOf(*this), &QLineEdit::textChanged, &Native(), [this] {
        if (OnChange)
            OnChange(this);
    });
}

std::string TEdit::Text() const
{
    return TextToBytes(EditorOf(*this)->text());
}

void TEdit::SetText(const std::string& text)
{
    EditorOf(*this)->setText(BytesToText(text));
}

void TEdit::SelectAll()
{
    EditorOf(*this)->selectAll();
}

QLineEdit* EditorOf(const TEdit& edit)
{
    return InnerOf<QLineEdit>(edit);
}
