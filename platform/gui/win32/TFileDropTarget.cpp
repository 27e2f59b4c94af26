#include "TFileDropTarget.h"

#include "TForm.h"
#include "win32/Widgets.h"

#include <shellapi.h>

struct TFileDropTarget::TImpl {
    TForm& Form;
};

TFileDropTarget::TFileDropTarget(TForm& window, TFilesDroppedEvent onFilesDropped)
    : m_impl(std::make_unique<TImpl>(TImpl{window}))
{
    TFormWidget& form = Widget(window);
    form.OnDropFiles = [widget = &form, onFilesDropped = std::move(onFilesDropped)](HDROP drop) {
        TDroppedFiles files;
        POINT at{};
        DragQueryPoint(drop, &at);
        files.Point = {LogicalCoordinate(at.x, widget->Scale()), LogicalCoordinate(at.y, widget->Scale())};
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            const UINT length = DragQueryFileW(drop, i, nullptr, 0);
            // A list of no files reads as one empty name: no path, so no drop of files.
            if (length == 0)
                continue;
            std::wstring path(length + 1, L'\0');
            DragQueryFileW(drop, i, path.data(), length + 1);
            path.resize(length);
            files.Paths.push_back(FromWide(path));
        }
        DragFinish(drop);
        if (onFilesDropped && !files.Paths.empty())
            onFilesDropped(files);
    };
    DragAcceptFiles(form.Handle(), TRUE);
}

TFileDropTarget::~TFileDropTarget()
{
    TFormWidget& form = Widget(m_impl->Form);
    form.OnDropFiles = nullptr;
    DragAcceptFiles(form.Handle(), FALSE);
}

namespace {

// The innermost visible child of `widget` under `at` (in its client coordinates), the later
// of overlapping ones first, as they lie on top.
TNativeWidget* ChildAt(TNativeWidget& widget, POINT at)
{
    const auto& children = widget.Children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (!IsWindowVisible((*child)->Handle()))
            continue;
        const RECT bounds = (*child)->Bounds();
        if (!PtInRect(&bounds, at))
            continue;
        const POINT inside{at.x - bounds.left, at.y - bounds.top};
        TNativeWidget* deeper = ChildAt(**child, inside);
        return deeper ? deeper : *child;
    }
    return nullptr;
}

} // namespace

TWinControl* FindDragTarget(TForm& window, TPoint clientPoint)
{
    if (!window.Enabled())
        return nullptr;
    TNativeWidget* found = ChildAt(Widget(window), {clientPoint.X, clientPoint.Y});
    // A disabled control leaves the drop to the nearest enabled one that holds it.
    for (; found; found = found->Parent())
        if (found->Owner() && found->Owner()->Enabled())
            return found->Owner();
    return &window;
}
