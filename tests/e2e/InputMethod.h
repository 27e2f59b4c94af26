#pragma once

// A Japanese input method for end-to-end tests: a D-Bus session bus of its own, and IBus with
// the Anthy engine on it, set to type hiragana, serving one test desktop.

#include "Desktop.h"

#include <optional>
#include <string>
#include <vector>

/// What Anthy does with an open composition when it loses the focus or the input context is
/// reset, as its "behavior on focus out" setting chooses (in that order, 0 to 2).
enum class TAnthyFocusOut { Clear, Commit, Retain };

class TInputMethod {
public:
    /// Starts the bus and IBus for `desktop`, keeping their files in the private folder
    /// `scratch`, and waits until Anthy is the engine. Throws when any of it cannot start: a
    /// test that needs the input method must never pass without one.
    TInputMethod(const TDesktop& desktop, const std::string& scratch,
                 TAnthyFocusOut focusOut = TAnthyFocusOut::Clear);
    ~TInputMethod() noexcept;
    TInputMethod(const TInputMethod&) = delete;
    TInputMethod& operator=(const TInputMethod&) = delete;

    /// The environment entries that make a Qt program use this input method.
    std::vector<std::string> ClientEnv() const;

private:
    void StartBus();
    void Stop() noexcept;
    void StartIBus();
    void SelectAnthy();
    /// Runs the ibus tool against this daemon; its output, or nothing when it fails.
    std::optional<std::string> IBus(const std::vector<std::string>& args) const;
    std::vector<std::string> DaemonEnv() const;
    std::string Log() const;

    const TDesktop& m_desktop;
    std::string m_scratch;
    std::string m_busAddress;
    std::string m_ibusAddress;
    std::string m_addressFile;
    std::optional<TProcess> m_bus;
    std::optional<TProcess> m_ibus;
};
