/*
 * Passes pictures between the toolkit's types and Qt's and paints them. The widget holds the
 * picture as given, which supplies the sizes, and a drawn copy that Prepare() rebuilds when the
 * picture or its transparency changes. Painting puts that copy into the rectangle PictureRect()
 * returns, so callers asking for it learn where the pixels land.
 */
#include "TImage.h"

#include "qt/Convert.h"
#include "qt/Widgets.h"

#include <QPainter>

void TImage::SetPicture(const TPicture& picture)
{
    Widget(*this).SetPicture(ToQt(picture));
}

void TImage::LoadPicture(const std::string& path, int width, int height, TColor fill)
{
    QImage picture(QString::fromStdString(path));
    // An unreadable file gives a null image; only then do width, height and fill matter.
    if (picture.isNull()) {
        picture = QImage(width, height, QImage::Format_RGB32);
        picture.fill(ToQt(fill));
    }
    Widget(*this).SetPicture(picture);
}

TPicture TImage::Picture() const
{
    return FromQt(Widget(*this).Picture());
}

TRect TImage::PictureRect() const
{
    return FromQt(Widget(*this).PictureRect());
}

void TImageWidget::SetPicture(const QImage& picture)
{
    m_picture = picture;
    Prepare();
    if (m_autoSize)
        SetDesignSize(m_picture.width(), m_picture.height());
    update();
}

void TImageWidget::SetAutoSize(bool on)
{
    m_autoSize = on;
    if (on && !m_picture.isNull())
        SetDesignSize(m_picture.width(), m_picture.height());
}

void TImageWidget::SetTransparent(bool on)
{
    m_transparent = on;
    Prepare();
    update();
}

void TImageWidget::Prepare()
{
    if (m_picture.isNull() || !m_transparent) {
        m_drawn = m_picture;
        return;
    }
    m_drawn = m_picture.convertToFormat(QImage::Format_ARGB32);
    // The bottom-left pixel is the transparent colour. Alpha is forced to opaque on both sides, so
    // 0x80FF00FF matches a key of 0xFFFF00FF.
    const QRgb key = m_drawn.pixel(0, m_drawn.height() - 1) | 0xFF000000u;
    for (int y = 0; y < m_drawn.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(m_drawn.scanLine(y));
        for (int x = 0; x < m_drawn.width(); ++x)
            if ((row[x] | 0xFF000000u) == key)
                row[x] = 0;
    }
}

QRect TImageWidget::PictureRect() const
{
    const QSize size = m_picture.size();
    if (m_stretch)
        return rect();
    if (!m_center)
        return QRect(QPoint(0, 0), size);
    QSize shown = size;
    // Proportional only shrinks, and only when centred: 200x100 in a 100x100 widget becomes 100x50
    // at (0, 25).
    if (m_proportional && (size.width() > width() || size.height() > height()))
        shown = size.scaled(this->size(), Qt::KeepAspectRatio);
    return QRect((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(),
                 shown.height());
}

void TImageWidget::paintEvent(QPaintEvent*)
{
    if (m_drawn.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(PictureRect(), m_drawn);
}
