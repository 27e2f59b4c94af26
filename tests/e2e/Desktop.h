#pragma once

// A private X desktop for end-to-end tests: an Xvfb server on a display of its own with
// openbox managing it, programs started on it, and xdotool, xprop and import to drive and
// watch their windows.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

/// How long any wait of the harness and the tests lasts at most before it counts as failed.
inline constexpr std::chrono::milliseconds WaitLimit = std::chrono::seconds(10);

/// Polls `done` until it holds or `limit` has passed; true when it held.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = WaitLimit);

/// Where a child's standard output and standard error go.
enum class TOutput { Inherit, Discard };

/// What to start: the program and its arguments, the whole environment ("NAME=value"
/// entries; nothing is inherited), the working folder and the fate of the output.
struct TCommand {
    std::vector<std::string> Argv;
    std::vector<std::string> Env;
    std::string Cwd{"/"};
    TOutput Output{TOutput::Inherit};
    /// When set, standard output and standard error go to these descriptors instead.
    int StdoutFd{-1};
    int StderrFd{-1};
};

/// A child process, killed and reaped when the object goes unless it has ended already.
/// Standard input is /dev/null. If the test process dies, the child gets SIGTERM, unless it has
/// changed its user since (the kernel drops the request then).
class TProcess {
public:
    explicit TProcess(const TCommand& command);
    ~TProcess() noexcept;
    TProcess(TProcess&& other) noexcept;
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;
    TProcess& operator=(TProcess&&) = delete;

    pid_t Pid() const { return m_pid; }
    /// Waits for the process to end; its exit status, or 128 + the signal that ended it,
    /// or nothing when it still runs after `limit`.
    std::optional<int> Wait(std::chrono::milliseconds limit = WaitLimit);
    /// True while the process has not ended.
    bool Running();
    /// Sends `signal`; a process that has ended already is left alone.
    void Signal(int signal);

private:
    pid_t m_pid{-1};
    std::optional<int> m_status;
};

/// A point on the screen or in a window, or a distance between two.
struct TPoint {
    int X{};
    int Y{};
    friend bool operator==(const TPoint&, const TPoint&) = default;
    friend TPoint operator+(TPoint a, TPoint b) { return {a.X + b.X, a.Y + b.Y}; }
    friend TPoint operator-(TPoint a, TPoint b) { return {a.X - b.X, a.Y - b.Y}; }
    friend std::ostream& operator<<(std::ostream& out, const TPoint& p)
    {
        return out << "(" << p.X << "," << p.Y << ")";
    }
};

/// A window's place and size on the screen.
struct TGeometry {
    int X{};
    int Y{};
    int Width{};
    int Height{};
    friend bool operator==(const TGeometry&, const TGeometry&) = default;
    friend std::ostream& operator<<(std::ostream& out, const TGeometry& g)
    {
        return out << g.Width << "x" << g.Height << "+" << g.X << "+" << g.Y;
    }
};

using TWindow = unsigned long;

/// The size of the desktop's one screen unless a test asks for another.
inline constexpr const char* DefaultScreen = "1280x1024";

/// Xvfb and openbox on a free display, both ended when the object goes.
class TDesktop {
public:
    /// Starts the server with one screen of `screen` pixels ("800x600") and the window
    /// manager, and waits until both are ready; `scratch` is a private folder for the window
    /// manager's home. Throws when either cannot start.
    explicit TDesktop(const std::string& scratch, const std::string& screen = DefaultScreen);
    ~TDesktop() noexcept;
    TDesktop(const TDesktop&) = delete;
    TDesktop& operator=(const TDesktop&) = delete;

    /// The display name, ":N".
    const std::string& Display() const { return m_display; }

    /// Runs a helper tool on this display to its end; its standard output, or nothing when
    /// it fails or does not end in time. `env` is the tool's whole environment when given.
    std::optional<std::string> Run(const std::vector<std::string>& argv,
                                   const std::vector<std::string>& env = {}) const;

    /// The mapped windows that the process `pid` has put on the screen.
    std::vector<TWindow> VisibleWindows(pid_t pid) const;
    /// The mapped windows on the screen with exactly this title.
    std::vector<TWindow> VisibleWindowsNamed(const std::string& title) const;
    /// A window's title; empty when the window is gone.
    std::string Title(TWindow window) const;
    /// True when the window's _NET_WM_WINDOW_TYPE list holds this type, for instance
    /// "_NET_WM_WINDOW_TYPE_DIALOG".
    bool HasWindowType(TWindow window, const std::string& type) const;
    /// The value of a window's property as xprop shows it ("0x2, 0x1, 0x0" or "\"text\""),
    /// empty when the window does not have it.
    std::string Property(TWindow window, const std::string& name) const;
    /// Asks the window manager to minimise the window, as its own button or menu would.
    void Minimise(TWindow window) const;
    /// A window's place and size; nothing when the window is gone.
    std::optional<TGeometry> Geometry(TWindow window) const;

    /// Returns once the window manager has handled everything that reached it before the call;
    /// false when it does not answer in time.
    bool SyncWindowManager() const;
    /// Asks the window manager to activate the window and waits until it is the active one.
    bool Activate(TWindow window) const;
    /// Sets the server's keyboard layout, as `setxkbmap` names it ("us", "fr", "ru").
    void SetKeyboardLayout(const std::string& layout) const;
    /// Types text into the focused window.
    void Type(const std::string& text) const;
    /// Presses and releases a key combination such as "ctrl+n" in the focused window; a number
    /// names a key by its key code ("ctrl+57"), whatever the layout makes it type.
    void Key(const std::string& keys) const;
    /// Moves the pointer to a point of the screen.
    void MouseMove(TPoint to) const;
    void MouseDown(int button) const;
    void MouseUp(int button) const;
    /// `count` clicks in quick succession (2 makes a double-click).
    void Click(int button, int count = 1) const;
    /// Saves a picture of the whole screen.
    bool Screenshot(const std::string& path) const;
    /// Kills the X server at once, as a crash of the display would.
    void KillServer();

private:
    void StartServer();
    bool TryServer(int number);
    void StartWindowManager(const std::string& scratch);
    static void Stop(std::optional<TProcess>& process) noexcept;
    void RunOrThrow(const std::vector<std::string>& argv) const;

    std::string m_screen;
    std::string m_display;
    std::optional<TProcess> m_server;
    std::optional<TProcess> m_windowManager;
};
