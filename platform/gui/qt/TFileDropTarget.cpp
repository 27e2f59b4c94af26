#include "TFileDropTarget.h"

#include "TForm.h"
#include "qt/Convert.h"
#include "qt/Widgets.h"

#include <QByteArray>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <utility>

namespace {

// The local paths among the URLs of `data`, in their order, as bytes and whole.
std::vector<std::string> LocalPaths(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        // The encoded path decodes to the very bytes of the file's name, even where they are
        // not UTF-8; toLocalFile() would replace such bytes.
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        paths.push_back(bytes.toStdString());
    }
    return paths;
}

} // namespace

struct TFileDropTarget::TImpl final : QObject {
    TImpl(QWidget& window, TFilesDroppedEvent onFilesDropped)
        : Window(window), OnFilesDropped(std::move(onFilesDropped))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &Window)
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (LocalPaths(drag->mimeData()).empty())
                drag->ignore();
            else
                drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            TDroppedFiles dropped{FromQt(drop->position().toPoint()), LocalPaths(drop->mimeData())};
            if (dropped.Paths.empty()) {
                drop->ignore();
                return true;
            }
            // The source is done with the drop before the handler runs, whatever the handler does.
            drop->acceptProposedAction();
            if (OnFilesDropped)
                OnFilesDropped(dropped);
            return true;
        }
        default: return QObject::eventFilter(watched, event);
        }
    }

    QWidget& Window;
    TFilesDroppedEvent OnFilesDropped;
};

TFileDropTarget::TFileDropTarget(TForm& window, TFilesDroppedEvent onFilesDropped)
    : m_impl(std::make_unique<TImpl>(Widget(window), std::move(onFilesDropped)))
{
    m_impl->Window.setAcceptDrops(true);
    m_impl->Window.installEventFilter(m_impl.get());
}

TFileDropTarget::~TFileDropTarget()
{
    m_impl->Window.removeEventFilter(m_impl.get());
    m_impl->Window.setAcceptDrops(false);
}

TWinControl* FindDragTarget(TForm& form, TPoint clientPoint)
{
    QWidget& window = Widget(form);
    QWidget* target = window.childAt(ToQt(clientPoint));
    // childAt answers with the innermost widget, disabled ones and a control's inner parts
    // (an editor's viewport) included; the target is the nearest enabled control holding it.
    while (target && target != &window && (!qobject_cast<TControlWidget*>(target) || !target->isEnabled()))
        target = target->parentWidget();
    if (!target)
        target = &window;
    return target->isEnabled() ? OwnerOf(target) : nullptr;
}
