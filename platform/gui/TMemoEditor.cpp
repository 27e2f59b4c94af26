#include "TMemoEditor.h"

#include <QKeyEvent>

namespace {

bool IsTab(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

} // namespace

TMemoEditor::TMemoEditor(QWidget* parent) : QPlainTextEdit(parent) {}

bool TMemoEditor::event(QEvent* event)
{
    // The widget's own Tab handling would move the focus, or insert a tab character when it
    // finds no other control to move to. Taken here, the key goes no further: the form has
    // seen it already (key preview), and no parent may turn it into a focus change.
    if (IsTab(event)) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}
