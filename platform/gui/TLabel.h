#pragma once

#include "TControl.h"

#include <string>

// A line of text drawn in the control's font, aligned as asked. With AutoSize the design
// size follows the text.
class TLabel final : public TControl {
    Q_OBJECT
public:
    TLabel(QWidget* parent, const char* name);

    void SetCaption(const std::string& caption);
    std::string Caption() const { return m_caption.toStdString(); }
    /// Qt alignment flags for the text.
    void SetAlignment(Qt::Alignment alignment) { m_alignment = alignment, update(); }
    void SetAutoSize(bool on);
    void SetTextColor(QColor color);
    QColor TextColor() const { return palette().color(QPalette::WindowText); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FitText();

    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    bool m_autoSize = false;
};
