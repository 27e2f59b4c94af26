#pragma once

#include <QMenu>
#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QWidget;

// Ids of the standard window commands that the window menu carries.
namespace SC {
constexpr int Close = 0xF060;
} // namespace SC

/// One entry of a window menu; a separator has the id 0 and no text.
struct TMenuItem {
    int Id = 0;
    std::string Text;

    bool operator==(const TMenuItem&) const = default;
};

// The menu of a window that has no system menu of its own (a borderless one): Alt+Space,
// pressed anywhere in the window, pops it up at the window's top-left corner. It starts with
// the standard commands; a form appends its own. Choosing an item runs OnCommand with the
// item's id, or the standard handling when OnCommand is empty.
class TWindowMenu final : public QObject {
    Q_OBJECT
public:
    explicit TWindowMenu(QWidget& window);
    ~TWindowMenu() override;

    /// Appends a separator line.
    void AppendSeparator();
    /// Appends a plain, enabled item that carries `id`.
    void Append(int id, const std::string& text);
    /// The entries, top to bottom.
    std::vector<TMenuItem> Items() const;

    /// Pops the menu up at the window's top-left corner; returns at once.
    void Popup();
    QMenu& Menu() { return m_menu; }

    /// The standard handling of command `id` for `window`: SC::Close closes it; any other id
    /// has no effect.
    static void StandardCommand(QWidget& window, int id);

    std::function<void(int id)> OnCommand;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Choose(int id);

    QWidget& m_window;
    QMenu m_menu;
};
