/*
 * Shows a single line of text and, when auto size is on, sizes the widget to it. TLabel passes its
 * calls on to TLabelWidget, which keeps the caption, colour and alignment. FitText measures with
 * the same font and the same single-line, no-prefix flags that Paint draws with, so the two must
 * change together.
 */
#include "TLabel.h"

#include "win32/Widgets.h"

TLabel::TLabel(TWinControl* parent, const char* name) : TControl(new TLabelWidget(parent, name)) {}

void TLabel::SetCaption(const std::string& caption)
{
    Widget(*this).SetCaption(caption);
}

std::string TLabel::Caption() const
{
    return Widget(*this).Caption();
}

void TLabel::SetAlignment(TAlignment alignment, TTextLayout layout)
{
    Widget(*this).SetAlignment(alignment, layout);
}

void TLabel::SetAutoSize(bool on)
{
    Widget(*this).SetAutoSize(on);
}

void TLabel::SetTextColor(TColor color)
{
    Widget(*this).SetTextColor(color);
}

TColor TLabel::TextColor() const
{
    return Widget(*this).TextColor();
}

void TLabelWidget::SetCaption(const std::string& caption)
{
    m_caption = caption;
    // FitText measures m_caption, so the new text has to be stored first.
    FitText();
    InvalidateRect(Handle(), nullptr, FALSE);
}

void TLabelWidget::SetAlignment(TAlignment alignment, TTextLayout layout)
{
    m_alignment = alignment;
    m_layout = layout;
    InvalidateRect(Handle(), nullptr, FALSE);
}

void TLabelWidget::SetAutoSize(bool on)
{
    // Turning it off keeps the last fitted size, as FitText then returns at once.
    m_autoSize = on;
    FitText();
}

void TLabelWidget::SetTextColor(TColor color)
{
    m_textColor = color;
    InvalidateRect(Handle(), nullptr, FALSE);
}

void TLabelWidget::FontChanged()
{
    FitText();
}

void TLabelWidget::FitText()
{
    if (!m_autoSize)
        return;
    HDC dc = GetDC(Handle());
    HGDIOBJ old = SelectObject(dc, EffectiveFont());
    const std::wstring text = ToWide(m_caption);
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and only writes the text's extent into r; DT_NOPREFIX keeps an
    // ampersand as a plain character.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(Handle(), dc);
    // Whole logical pixels that hold the text at this density.
    const int scale = Scale();
    // Rounds up so the last device pixels are not cut off: 101 at scale 2 gives 51, not 50.
    SetDesignSize((r.right + scale - 1) / scale, (r.bottom + scale - 1) / scale);
}

void TLabelWidget::Paint(HDC dc, const RECT& client)
{
    // The setters invalidate without an erase, so the old text is covered here.
    FillRect(dc, &client, Brush());
    UINT format = DT_SINGLELINE | DT_NOPREFIX;
    switch (m_alignment) {
    case TAlignment::LeftJustify: format |= DT_LEFT; break;
    case TAlignment::Center: format |= DT_CENTER; break;
    case TAlignment::RightJustify: format |= DT_RIGHT; break;
    }
    // DT_VCENTER and DT_BOTTOM take effect only together with DT_SINGLELINE.
    switch (m_layout) {
    case TTextLayout::Top: format |= DT_TOP; break;
    case TTextLayout::Center: format |= DT_VCENTER; break;
    case TTextLayout::Bottom: format |= DT_BOTTOM; break;
    }
    HGDIOBJ old = SelectObject(dc, EffectiveFont());
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(m_textColor.R, m_textColor.G, m_textColor.B));
    const std::wstring text = ToWide(m_caption);
    RECT r = client;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    // The former font goes back in, as the device context belongs to the caller.
    SelectObject(dc, old);
}
