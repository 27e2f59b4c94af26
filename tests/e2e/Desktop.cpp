#include "Desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto PollStep = 20ms;
constexpr auto ReapStep = 5ms;
constexpr int ExecFailed = 127;
constexpr int SignalBase = 128;
constexpr const char* ColourDepth = "x24";
constexpr int FirstDisplay = 100;
constexpr int DisplayRange = 9000;
constexpr int DisplayTries = 50;
constexpr int SyncDesktops = 2;
constexpr int ClickGapMs = 60;
constexpr int TypeGapMs = 10;
// How many polls pass before a request to the window manager that has not been answered yet
// is sent again.
constexpr int RetryPolls = 25;

std::vector<char*> CStrings(const std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (const std::string& s : strings)
        result.push_back(const_cast<char*>(s.c_str()));
    result.push_back(nullptr);
    return result;
}

int Remaining(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads from `fd` until end of file or the deadline; true unless the deadline came first.
bool ReadToEnd(int fd, std::string& text, Clock::time_point deadline)
{
    char chunk[4096];
    for (;;) {
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, Remaining(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        text.append(chunk, static_cast<size_t>(n));
    }
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string EnvEntry(const char* name, const std::string& fallback = {})
{
    const char* value = ::getenv(name);
    return std::string(name) + "=" + (value ? value : fallback);
}

} // namespace

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (done())
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(PollStep);
    }
}

TProcess::TProcess(const TCommand& command)
{
    std::vector<char*> argv = CStrings(command.Argv);
    std::vector<char*> envp = CStrings(command.Env);
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid > 0)
        return;

    // The child: only calls that are safe between fork and exec.
    // SIGTERM lets a server remove its socket file on the way out.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        ::_exit(ExecFailed);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    if (command.Output == TOutput::Discard) {
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
    }
    if (command.StdoutFd >= 0)
        ::dup2(command.StdoutFd, STDOUT_FILENO);
    if (command.StderrFd >= 0)
        ::dup2(command.StderrFd, STDERR_FILENO);
    if (::chdir(command.Cwd.c_str()) != 0)
        ::_exit(ExecFailed);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(ExecFailed);
}

TProcess::TProcess(TProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_status(other.m_status)
{
}

TProcess::~TProcess() noexcept
{
    if (m_pid <= 0 || m_status)
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

std::optional<int> TProcess::Wait(std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (!m_status && m_pid > 0) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid)
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : SignalBase + WTERMSIG(status);
        else if (done < 0 && errno != EINTR)
            m_status = -1;
        else if (Clock::now() >= deadline)
            break;
        else
            std::this_thread::sleep_for(ReapStep);
    }
    return m_status;
}

bool TProcess::Running()
{
    return !Wait(0ms);
}

void TProcess::Signal(int signal)
{
    if (Running())
        ::kill(m_pid, signal);
}

TDesktop::TDesktop(const std::string& scratch, const std::string& screen) : m_screen(screen)
{
    try {
        StartServer();
        StartWindowManager(scratch);
    } catch (...) {
        // No destructor runs for a half-made object, and the server must still go politely.
        Stop(m_windowManager);
        Stop(m_server);
        throw;
    }
}

void TDesktop::StartWindowManager(const std::string& scratch)
{
    const std::string log = scratch + "/openbox.log";
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    m_windowManager.emplace(
        TCommand{.Argv = {"openbox", "--sm-disable"},
                 .Env = {EnvEntry("PATH"), "DISPLAY=" + m_display, "HOME=" + scratch,
                         "XDG_CONFIG_HOME=" + scratch + "/config", "XDG_CACHE_HOME=" + scratch + "/cache",
                         "XDG_DATA_HOME=" + scratch + "/data"},
                 .Cwd = scratch,
                 .Output = TOutput::Discard,
                 .StdoutFd = logFd,
                 .StderrFd = logFd});
    ::close(logFd);
    const bool managed = WaitFor([&] {
        if (!m_windowManager->Running())
            throw std::runtime_error("openbox ended at start on " + m_display + ": " + ReadAll(log));
        const auto check = Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
        return check && check->find("window id") != std::string::npos;
    });
    if (!managed)
        throw std::runtime_error("openbox did not take over the display " + m_display + ": " + ReadAll(log));
    // The check window comes before the manager has set itself up and looks at its first
    // events: a window mapped before then is never managed.
    if (!SyncWindowManager())
        throw std::runtime_error("openbox did not finish setting up on " + m_display + ": " + ReadAll(log));
}

TDesktop::~TDesktop() noexcept
{
    // The window manager first, while its server is still there to talk to.
    Stop(m_windowManager);
    Stop(m_server);
}

void TDesktop::Stop(std::optional<TProcess>& process) noexcept
{
    // Politely first: a server killed outright leaves its socket file behind.
    if (process) {
        process->Signal(SIGTERM);
        process->Wait();
        process.reset();
    }
}

void TDesktop::StartServer()
{
    // Display numbers from a random start, so that tests starting at the same moment seldom
    // try the same ones; the server's own lock decides between those that do.
    std::random_device random;
    const int first = FirstDisplay + static_cast<int>(random() % DisplayRange);
    for (int i = 0; i < DisplayTries; ++i) {
        const int number = FirstDisplay + (first - FirstDisplay + i) % DisplayRange;
        if (TryServer(number)) {
            m_display = ":" + std::to_string(number);
            return;
        }
    }
    throw std::runtime_error("Xvfb found no free display");
}

bool TDesktop::TryServer(int number)
{
    const std::string n = std::to_string(number);
    const std::string lock = "/tmp/.X" + n + "-lock";
    if (::access(lock.c_str(), F_OK) == 0 || ::access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) == 0)
        return false;
    m_display = ":" + n;
    // Without -noreset the server resets when its last client leaves, and refuses clients
    // meanwhile: the check below would leave the window manager facing a closed door.
    m_server.emplace(TCommand{
        .Argv = {"Xvfb", m_display, "-nolisten", "tcp", "-noreset", "-screen", "0", m_screen + ColourDepth},
        .Env = {EnvEntry("PATH")},
        .Output = TOutput::Discard});
    // The display is ours once the lock names our server and the server answers; a server that
    // ends meanwhile found the display taken.
    bool ours = false;
    WaitFor([&] {
        if (!m_server->Running())
            return true;
        std::istringstream owner(ReadAll(lock));
        pid_t pid = 0;
        ours = owner >> pid && pid == m_server->Pid() && Run({"xprop", "-root", "-len", "0"});
        return ours;
    });
    if (!ours)
        Stop(m_server);
    return ours;
}

std::optional<std::string> TDesktop::Run(const std::vector<std::string>& argv,
                                         const std::vector<std::string>& env) const
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    TProcess tool(TCommand{.Argv = argv,
                           .Env = !env.empty()
                                      ? env
                                      : std::vector<std::string>{EnvEntry("PATH"), "DISPLAY=" + m_display,
                                                                 EnvEntry("HOME", "/")},
                           .Output = TOutput::Discard,
                           .StdoutFd = fds[1]});
    ::close(fds[1]);
    const auto deadline = Clock::now() + WaitLimit;
    std::string output;
    const bool ended = ReadToEnd(fds[0], output, deadline);
    ::close(fds[0]);
    if (!ended)
        return std::nullopt;
    const std::optional<int> status = tool.Wait(std::chrono::milliseconds(Remaining(deadline)));
    if (status != 0)
        return std::nullopt;
    return output;
}

void TDesktop::RunOrThrow(const std::vector<std::string>& argv) const
{
    if (!Run(argv))
        throw std::runtime_error("failed: " + argv.front() + " " + argv.at(1));
}

namespace {

std::vector<TWindow> WindowList(const std::optional<std::string>& output)
{
    std::vector<TWindow> windows;
    std::istringstream in(output.value_or(""));
    for (TWindow w = 0; in >> w;)
        windows.push_back(w);
    return windows;
}

} // namespace

std::vector<TWindow> TDesktop::VisibleWindows(pid_t pid) const
{
    return WindowList(Run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}));
}

std::vector<TWindow> TDesktop::VisibleWindowsNamed(const std::string& title) const
{
    std::vector<TWindow> named;
    for (TWindow w : WindowList(Run({"xdotool", "search", "--onlyvisible", "--name", "."})))
        if (Title(w) == title)
            named.push_back(w);
    return named;
}

std::string TDesktop::Title(TWindow window) const
{
    std::string title = Run({"xdotool", "getwindowname", std::to_string(window)}).value_or("");
    if (!title.empty() && title.back() == '\n')
        title.pop_back();
    return title;
}

std::string TDesktop::Property(TWindow window, const std::string& name) const
{
    // "NAME(TYPE) = value", "NAME(WINDOW): window id # 0x..." or "NAME:  not found."
    std::string line = Run({"xprop", "-id", std::to_string(window), name}).value_or("");
    const size_t type = line.find(')');
    if (line.compare(0, name.size() + 1, name + "(") != 0 || type == std::string::npos)
        return {};
    line.erase(0, type + 1);
    line.erase(0, line.find_first_not_of(" =:"));
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line;
}

void TDesktop::Minimise(TWindow window) const
{
    RunOrThrow({"xdotool", "windowminimize", std::to_string(window)});
}

bool TDesktop::HasWindowType(TWindow window, const std::string& type) const
{
    // "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG, ..."
    const std::string line =
        Run({"xprop", "-id", std::to_string(window), "_NET_WM_WINDOW_TYPE"}).value_or("");
    const size_t list = line.find("= ");
    if (list == std::string::npos)
        return false;
    std::istringstream in(line.substr(list + 2));
    for (std::string atom; std::getline(in >> std::ws, atom, ',');) {
        while (!atom.empty() && std::isspace(static_cast<unsigned char>(atom.back())))
            atom.pop_back();
        if (atom == type)
            return true;
    }
    return false;
}

namespace {

// The NAME=value lines that xdotool's --shell option prints.
std::map<std::string, int> ShellValues(const std::optional<std::string>& output)
{
    std::map<std::string, int> values;
    std::istringstream in(output.value_or(""));
    for (std::string line; std::getline(in, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    return values;
}

} // namespace

std::optional<TGeometry> TDesktop::Geometry(TWindow window) const
{
    auto v = ShellValues(Run({"xdotool", "getwindowgeometry", "--shell", std::to_string(window)}));
    if (!v.contains("X") || !v.contains("Y") || !v.contains("WIDTH") || !v.contains("HEIGHT"))
        return std::nullopt;
    return TGeometry{.X = v["X"], .Y = v["Y"], .Width = v["WIDTH"], .Height = v["HEIGHT"]};
}

bool TDesktop::SyncWindowManager() const
{
    // The manager handles a request to change the number of desktops in turn with the events
    // before it, and shows that it has by the root property it then sets. While it is still
    // setting itself up, the property is not there yet, or the manager does not list it as
    // supported and xdotool sends nothing: the request goes again until it is answered.
    std::string wanted;
    int polls = 0;
    return WaitFor([&] {
        const auto current = Run({"xdotool", "get_num_desktops"});
        if (!current)
            return false;
        if (wanted.empty())
            wanted =
                std::to_string(std::atoi(current->c_str()) == SyncDesktops ? SyncDesktops + 1 : SyncDesktops);
        if (*current == wanted + "\n")
            return true;
        if (polls++ % RetryPolls == 0)
            Run({"xdotool", "set_num_desktops", wanted});
        return false;
    });
}

bool TDesktop::Activate(TWindow window) const
{
    int polls = 0;
    return WaitFor([&] {
        if (polls++ % RetryPolls == 0)
            Run({"xdotool", "windowactivate", std::to_string(window)});
        const auto active = Run({"xdotool", "getactivewindow"});
        return active && WindowList(active) == std::vector<TWindow>{window};
    });
}

void TDesktop::SetKeyboardLayout(const std::string& layout) const
{
    RunOrThrow({"setxkbmap", layout});
}

void TDesktop::Type(const std::string& text) const
{
    // The text may begin with a dash: it is never an option. xdotool reads the text by the locale: in the
    // tools' plain environment it takes ASCII only, so Japanese is typed under a UTF-8 one.
    if (!Run({"xdotool", "type", "--delay", std::to_string(TypeGapMs), "--", text},
             {EnvEntry("PATH"), "DISPLAY=" + m_display, EnvEntry("HOME", "/"), "LANG=C.UTF-8"}))
        throw std::runtime_error("failed: xdotool type");
}

void TDesktop::Key(const std::string& keys) const
{
    RunOrThrow({"xdotool", "key", keys});
}

void TDesktop::MouseMove(TPoint to) const
{
    RunOrThrow({"xdotool", "mousemove", std::to_string(to.X), std::to_string(to.Y)});
}

void TDesktop::MouseDown(int button) const
{
    RunOrThrow({"xdotool", "mousedown", std::to_string(button)});
}

void TDesktop::MouseUp(int button) const
{
    RunOrThrow({"xdotool", "mouseup", std::to_string(button)});
}

void TDesktop::Click(int button, int count) const
{
    RunOrThrow({"xdotool", "click", "--repeat", std::to_string(count), "--delay", std::to_string(ClickGapMs),
                std::to_string(button)});
}

bool TDesktop::Screenshot(const std::string& path) const
{
    return Run({"import", "-window", "root", path}).has_value();
}

void TDesktop::KillServer()
{
    if (m_server) {
        m_server->Signal(SIGKILL);
        m_server->Wait();
    }
}
