/*
 * Shows one line of text in a widget that can size itself to its caption. The control's methods
 * convert their values and hand them to the widget, which paints from its caption, alignment and
 * palette. Changes of caption, font or auto-size all end in FitText(), as does polishing.
 */
#include "TLabel.h"

#include "qt/Convert.h"
#include "qt/Widgets.h"

#include <QEvent>
#include <QPainter>

TLabel::TLabel(TWinControl* parent, const char* name) : TControl(new TLabelWidget(parent, name)) {}

void TLabel::SetCaption(const std::string& caption)
{
    Widget(*this).SetCaption(QString::fromStdString(caption));
}

std::string TLabel::Caption() const
{
    return Widget(*this).Caption().toStdString();
}

void TLabel::SetAlignment(TAlignment alignment, TTextLayout layout)
{
    Widget(*this).SetAlignment(ToQt(alignment, layout));
}

void TLabel::SetAutoSize(bool on)
{
    Widget(*this).SetAutoSize(on);
}

void TLabel::SetTextColor(TColor color)
{
    TLabelWidget& widget = Widget(*this);
    // A changed copy of the whole palette goes back, so the other colour roles stay as they were.
    QPalette p = widget.palette();
    p.setColor(QPalette::WindowText, ToQt(color));
    widget.setPalette(p);
}

TColor TLabel::TextColor() const
{
    return FromQt(Widget(*this).palette().color(QPalette::WindowText));
}

void TLabelWidget::SetCaption(const QString& caption)
{
    m_caption = caption;
    FitText();
    update();
}

void TLabelWidget::SetAutoSize(bool on)
{
    m_autoSize = on;
    FitText();
}

void TLabelWidget::FitText()
{
    // Measuring loads the font; a label not yet on its way to the screen waits until it is,
    // so forms built at start-up and shown later cost nothing for it.
    if (!m_autoSize || !testAttribute(Qt::WA_WState_Polished))
        return;
    // An empty caption gives width 0 but still the height of one line.
    const QFontMetrics metrics(font());
    SetDesignSize(metrics.horizontalAdvance(m_caption), metrics.height());
}

void TLabelWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        FitText();
    TControlWidget::changeEvent(event);
}

bool TLabelWidget::event(QEvent* event)
{
    // The base class goes first: QWidget sets the polished attribute while handling Polish, and
    // without it FitText() would return early.
    const bool result = TControlWidget::event(event);
    if (event->type() == QEvent::Polish)
        FitText();
    return result;
}

void TLabelWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), static_cast<int>(m_alignment) | Qt::TextSingleLine, m_caption);
}
