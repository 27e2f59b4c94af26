#include "TLabel.h"

#include <QEvent>
#include <QPainter>

TLabel::TLabel(QWidget* parent, const char* name) : TControl(parent, name) {}

void TLabel::SetCaption(const std::string& caption)
{
    m_caption = QString::fromStdString(caption);
    FitText();
    update();
}

void TLabel::SetAutoSize(bool on)
{
    m_autoSize = on;
    FitText();
}

void TLabel::SetTextColor(QColor color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void TLabel::FitText()
{
    // Measuring loads the font; a label not yet on its way to the screen waits until it is,
    // so forms built at start-up and shown later cost nothing for it.
    if (!m_autoSize || !testAttribute(Qt::WA_WState_Polished))
        return;
    const QFontMetrics metrics(font());
    SetDesignSize(metrics.horizontalAdvance(m_caption), metrics.height());
}

void TLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        FitText();
    TControl::changeEvent(event);
}

bool TLabel::event(QEvent* event)
{
    const bool result = TControl::event(event);
    if (event->type() == QEvent::Polish)
        FitText();
    return result;
}

void TLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), static_cast<int>(m_alignment) | Qt::TextSingleLine, m_caption);
}
