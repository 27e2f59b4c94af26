#include "TFileDropTarget.h"

#include "TControl.h"

#include <QByteArray>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <utility>

TFileDropTarget::TFileDropTarget(QWidget& window, TFilesDroppedEvent onFilesDropped)
    : m_window(window), m_onFilesDropped(std::move(onFilesDropped))
{
    m_window.setAcceptDrops(true);
    m_window.installEventFilter(this);
}

TFileDropTarget::~TFileDropTarget()
{
    m_window.removeEventFilter(this);
    m_window.setAcceptDrops(false);
}

std::vector<std::string> TFileDropTarget::LocalPaths(const QMimeData* data)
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

bool TFileDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window)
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
        TDroppedFiles dropped{drop->position().toPoint(), LocalPaths(drop->mimeData())};
        if (dropped.Paths.empty()) {
            drop->ignore();
            return true;
        }
        // The source is done with the drop before the handler runs, whatever the handler does.
        drop->acceptProposedAction();
        if (m_onFilesDropped)
            m_onFilesDropped(dropped);
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

QWidget* FindDragTarget(QWidget& window, QPoint clientPoint)
{
    QWidget* target = window.childAt(clientPoint);
    // childAt answers with the innermost widget, disabled ones and a control's inner parts
    // (an editor's viewport) included; the target is the nearest enabled control holding it.
    while (target && target != &window && (!qobject_cast<TControl*>(target) || !target->isEnabled()))
        target = target->parentWidget();
    if (!target)
        target = &window;
    return target->isEnabled() ? target : nullptr;
}
