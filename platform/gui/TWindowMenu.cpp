/*
 * Builds a popup menu of items that carry command ids and opens it on Alt+Space, caught by an
 * event filter on the whole application. A triggered item passes its id to Choose, which picks
 * between OnCommand and the standard handling.
 */
#include "TWindowMenu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Shift is not in the mask, so Alt+Shift+Space opens the menu too, while Ctrl+Alt+Space does not.
constexpr Qt::KeyboardModifiers MenuModifiers = Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier;

bool IsMenuKey(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Space && (key.modifiers() & MenuModifiers) == Qt::AltModifier;
}

} // namespace

TWindowMenu::TWindowMenu(QWidget& window) : QObject(&window), m_window(window)
{
    Append(SC::Close, "閉じる");
    // Keys reach the focused control, not the window: watch them on their way there.
    qApp->installEventFilter(this);
}

TWindowMenu::~TWindowMenu()
{
    qApp->removeEventFilter(this);
}

void TWindowMenu::AppendSeparator()
{
    m_menu.addSeparator();
}

void TWindowMenu::Append(int id, const std::string& text)
{
    QAction* action = m_menu.addAction(QString::fromStdString(text));
    // Items() reads the id back from here; Choose gets the copy held by the lambda.
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { Choose(id); });
}

std::vector<TMenuItem> TWindowMenu::Items() const
{
    std::vector<TMenuItem> items;
    for (const QAction* action : m_menu.actions()) {
        if (action->isSeparator())
            items.push_back({});
        else
            items.push_back({action->data().toInt(), action->text().toStdString()});
    }
    return items;
}

void TWindowMenu::Popup()
{
    m_menu.popup(m_window.mapToGlobal(QPoint(0, 0)));
}

void TWindowMenu::StandardCommand(QWidget& window, int id)
{
    if (id == SC::Close)
        window.close();
}

void TWindowMenu::Choose(int id)
{
    // A set OnCommand replaces the standard handling, so its handler must call StandardCommand
    // itself if SC::Close is still to close the window.
    if (OnCommand)
        OnCommand(id);
    else
        StandardCommand(m_window, id);
}

bool TWindowMenu::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees events of other windows too, hence the window() test; the type checks come
    // first because the casts depend on them.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &m_window && IsMenuKey(*static_cast<QKeyEvent*>(event))) {
        // The menu takes the key; the control it was meant for never sees it.
        event->accept();
        Popup();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
