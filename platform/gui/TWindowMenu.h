#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm;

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
class TWindowMenu final {
public:
    explicit TWindowMenu(TForm& window);
    ~TWindowMenu();
    TWindowMenu(const TWindowMenu&) = delete;
    TWindowMenu& operator=(const TWindowMenu&) = delete;

    /// Appends a separator line.
    void AppendSeparator();
    /// Appends a plain, enabled item that carries `id`.
    void Append(int id, const std::string& text);
    /// The entries, top to bottom.
    std::vector<TMenuItem> Items() const;

    /// Pops the menu up at the window's top-left corner; returns at once.
    void Popup();

    /// The standard handling of command `id` for `window`: SC::Close closes it; any other id
    /// has no effect.
    static void StandardCommand(TForm& window, int id);

    std::function<void(int id)> OnCommand;

    /// The window system's menu: the GUI half's own.
    struct TImpl;
    TImpl& Impl() const { return *m_impl; }

private:
    std::unique_ptr<TImpl> m_impl;
};
