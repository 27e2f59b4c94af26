/*
 * Wraps a one-line Qt editor that fills the control, converting its text from and to bytes at the
 * boundary.
 */
#include "TEdit.h"

#include "TDockLayout.h"
#include "TextCodec.h"

#include <QLineEdit>

TEdit::TEdit(QWidget* parent, const char* name) : TControl(parent, name), m_editor(new QLineEdit(this))
{
    auto* dock = new TDockLayout(this);
    dock->AddWidget(m_editor, TAlign::Client);
    m_editor->setObjectName(objectName() + QStringLiteral("Editor"));
    setFocusProxy(m_editor);
    // textChanged also comes from changes made by SetText, so OnChange runs for those as well as
    // for typing.
    connect(m_editor, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

std::string TEdit::Text() const
{
    return TextToBytes(m_editor->text());
}

void TEdit::SetText(const std::string& text)
{
    m_editor->setText(BytesToText(text));
}

void TEdit::SelectAll()
{
    m_editor->selectAll();
}
