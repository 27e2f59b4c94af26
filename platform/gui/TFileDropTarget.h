#pragma once

#include <QObject>
#include <QPoint>

#include <functional>
#include <string>
#include <vector>

class QMimeData;
class QWidget;

/// One drop of local files onto a window.
struct TDroppedFiles {
    /// Where the drop landed, in the window's client coordinates.
    QPoint Point;
    /// The full paths, in the order the source lists them.
    std::vector<std::string> Paths;
};

using TFilesDroppedEvent = std::function<void(const TDroppedFiles& drop)>;

// Registers a window as a target for files dropped from the desktop for as long as it
// exists. Drags that carry local files are accepted over the whole window (its controls leave
// drops to it), and each drop runs OnFilesDropped once the drop itself has been accepted.
// Drags of anything else are refused.
class TFileDropTarget final : public QObject {
    Q_OBJECT
public:
    TFileDropTarget(QWidget& window, TFilesDroppedEvent onFilesDropped);
    ~TFileDropTarget() override;

    /// The local paths among the URLs of `data`, in their order, as bytes and whole.
    static std::vector<std::string> LocalPaths(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    TFilesDroppedEvent m_onFilesDropped;
};

/// The control of `window` under `clientPoint` that could take a drop: the innermost visible
/// and enabled control there, or `window` itself over no control. Never a disabled control:
/// a drop over one goes to the nearest enabled control that holds it. Null when `window`
/// itself is disabled.
QWidget* FindDragTarget(QWidget& window, QPoint clientPoint);
