#include "CaptionWidth.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>

namespace {

// The frame's buttons (close, and where the decoration draws them, maximise and minimise),
// the gaps between them and the caption, and the frame's edges: about what the desktops'
// decorations (and Qt's own under Wayland) take beside the caption.
constexpr int TitleBarAllowance = 120;

} // namespace

int CaptionWidth(const QString& caption)
{
    // Under Wayland the caption is drawn by Qt's decoration, elsewhere by the window manager:
    // neither says which font it takes, so the wider of the two that it may be counts.
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    const QFontMetrics plain(QApplication::font());
    return std::max(title.horizontalAdvance(caption), plain.horizontalAdvance(caption)) + TitleBarAllowance;
}

void FitCaption(QMessageBox& box)
{
    // The box sizes itself to its layout's least width when it is shown; a strut across the
    // layout's full width raises that least width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    grid->addItem(
        new QSpacerItem(CaptionWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
        grid->rowCount(), 0, 1, grid->columnCount());
}
