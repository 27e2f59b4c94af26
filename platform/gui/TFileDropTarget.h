#pragma once

#include "Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm;
class TWinControl;

/// One drop of local files onto a window.
struct TDroppedFiles {
    /// Where the drop landed, in the window's client coordinates.
    TPoint Point;
    /// The full paths, in the order the source lists them.
    std::vector<std::string> Paths;
};

using TFilesDroppedEvent = std::function<void(const TDroppedFiles& drop)>;

// Registers a window as a target for files dropped from the desktop for as long as it
// exists. Drags that carry local files are accepted over the whole window (its controls leave
// drops to it), and each drop runs OnFilesDropped once the drop itself has been accepted.
// Drags of anything else are refused.
class TFileDropTarget final {
public:
    TFileDropTarget(TForm& window, TFilesDroppedEvent onFilesDropped);
    ~TFileDropTarget();
    TFileDropTarget(const TFileDropTarget&) = delete;
    TFileDropTarget& operator=(const TFileDropTarget&) = delete;

private:
    struct TImpl; // the watch on the window's drag and drop events
    std::unique_ptr<TImpl> m_impl;
};

/// The control of `window` under `clientPoint` that could take a drop: the innermost visible
/// and enabled control there, or `window` itself over no control. Never a disabled control:
/// a drop over one goes to the nearest enabled control that holds it. Null when `window`
/// itself is disabled.
TWinControl* FindDragTarget(TForm& window, TPoint clientPoint);
