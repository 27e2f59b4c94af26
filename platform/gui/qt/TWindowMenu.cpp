/*
 * A window's popup menu, opened by Alt+Space or by Popup(). An event filter on the application
 * catches the key before the focused control does. A chosen entry goes by its id to OnCommand when
 * one is set, and otherwise to StandardCommand().
 */
#include "TWindowMenu.h"

#include "qt/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace {

// Shift is not among the modifiers compared, so Alt+Shift+Space opens the menu too, while
// Ctrl+Alt+Space does not.
constexpr Qt::KeyboardModifiers MenuModifiers = Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier;

bool IsMenuKey(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Space && (key.modifiers() & MenuModifiers) == Qt::AltModifier;
}

} // namespace

// The menu, and the watch on the keys that pops it up.
struct TWindowMenu::TImpl final : QObject {
    TImpl(TWindowMenu& owner, TForm& form) : Owner(owner), Form(form), Window(Widget(form)) {}

    void Choose(int id)
    {
        // A set OnCommand replaces the standard handling entirely: it has to call
        // StandardCommand() itself for Close to work.
        if (Owner.OnCommand)
            Owner.OnCommand(id);
        else
            StandardCommand(Form, id);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees the events of the whole application, so the type is checked before the
        // cast, and keys meant for other windows pass on.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &Window &&
            IsMenuKey(*static_cast<QKeyEvent*>(event))) {
            // The menu takes the key; the control it was meant for never sees it.
            event->accept();
            Owner.Popup();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

    TWindowMenu& Owner;
    TForm& Form;
    QWidget& Window;
    QMenu Menu;
};

TWindowMenu::TWindowMenu(TForm& window) : m_impl(std::make_unique<TImpl>(*this, window))
{
    Append(SC::Close, "閉じる");
    // Keys reach the focused control, not the window: watch them on their way there.
    qApp->installEventFilter(m_impl.get());
}

TWindowMenu::~TWindowMenu()
{
    qApp->removeEventFilter(m_impl.get());
}

void TWindowMenu::AppendSeparator()
{
    m_impl->Menu.addSeparator();
}

void TWindowMenu::Append(int id, const std::string& text)
{
    QAction* action = m_impl->Menu.addAction(QString::fromStdString(text));
    // Items() reads the id back from here; the click handler carries its own copy.
    action->setData(id);
    QObject::connect(action, &QAction::triggered, m_impl.get(), [this, id] { m_impl->Choose(id); });
}

std::vector<TMenuItem> TWindowMenu::Items() const
{
    std::vector<TMenuItem> items;
    for (const QAction* action : m_impl->Menu.actions()) {
        // A separator is listed as a default-made item, which keeps the positions equal to the
        // menu's.
        if (action->isSeparator())
            items.push_back({});
        else
            items.push_back({action->data().toInt(), action->text().toStdString()});
    }
    return items;
}

void TWindowMenu::Popup()
{
    // popup() returns at once; the choice arrives later through the action's signal.
    m_impl->Menu.popup(m_impl->Window.mapToGlobal(QPoint(0, 0)));
}

void TWindowMenu::StandardCommand(TForm& window, int id)
{
    // Ids other than Close are ignored.
    if (id == SC::Close)
        window.Close();
}

QMenu& MenuOf(TWindowMenu& menu)
{
    return menu.Impl().Menu;
}
