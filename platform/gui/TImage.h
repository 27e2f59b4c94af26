#pragma once

#include "TControl.h"

#include <QImage>

#include <string>

// Shows a picture. Without Stretch or Center it is drawn unscaled from the top-left corner;
// Stretch scales it to the whole control; Center puts it in the middle, and Proportional
// then scales it down, keeping its proportions, only where it is larger than the control.
// Transparent leaves the pixels of the picture's bottom-left colour undrawn. AutoSize makes
// the picture's size the control's design size. Scaling is nearest-neighbour, so pixel art
// stays crisp.
class TImage final : public TControl {
    Q_OBJECT
public:
    TImage(QWidget* parent, const char* name);

    void SetPicture(const QImage& picture);
    /// Shows the picture at resource path `path`; where there is none, a plain picture of
    /// `width` x `height` in `fill`.
    void LoadPicture(const std::string& path, int width, int height, QColor fill);
    const QImage& Picture() const { return m_picture; }

    void SetAutoSize(bool on);
    void SetStretch(bool on) { m_stretch = on, update(); }
    void SetCenter(bool on) { m_center = on, update(); }
    void SetProportional(bool on) { m_proportional = on, update(); }
    void SetTransparent(bool on);

    /// Where the picture lands inside the control.
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Prepare();

    QImage m_picture;
    QImage m_drawn; // the picture as painted: with its transparent colour cleared when asked
    bool m_autoSize = false;
    bool m_stretch = false;
    bool m_center = false;
    bool m_proportional = false;
    bool m_transparent = false;
};
