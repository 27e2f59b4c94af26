#include "InputMethod.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

constexpr const char* AnthyEngine = "/usr/libexec/ibus-engine-anthy";
// The engine is a Python program: the system's Python, with its gi bindings, must come first.
constexpr const char* SystemPath = "PATH=/usr/bin:/bin";
// Anthy's own settings: the mode it starts in, 0 for hiragana (it starts in Latin otherwise),
// and what it does with a composition at a focus out or a reset.
std::string AnthySettings(TAnthyFocusOut focusOut)
{
    return "[org/freedesktop/ibus/engine/anthy/common]\ninput-mode=0\nbehavior-on-focus-out=" +
           std::to_string(static_cast<int>(focusOut)) + "\n";
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int OpenLog(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

} // namespace

TInputMethod::TInputMethod(const TDesktop& desktop, const std::string& scratch, TAnthyFocusOut focusOut)
    : m_desktop(desktop), m_scratch(scratch + "/im"), m_busAddress("unix:path=" + m_scratch + "/bus"),
      m_ibusAddress("unix:path=" + m_scratch + "/ibus")
{
    if (::access(AnthyEngine, X_OK) != 0)
        throw std::runtime_error(std::string("no Anthy engine for IBus at ") + AnthyEngine +
                                 " (Debian package ibus-anthy)");
    fs::create_directories(m_scratch + "/config/glib-2.0/settings");
    std::ofstream(m_scratch + "/config/glib-2.0/settings/keyfile") << AnthySettings(focusOut);
    try {
        StartBus();
        StartIBus();
        SelectAnthy();
    } catch (...) {
        // No destructor runs for a half-made object.
        Stop();
        throw;
    }
}

TInputMethod::~TInputMethod() noexcept
{
    Stop();
}

void TInputMethod::Stop() noexcept
{
    // IBus first, while its bus is still there.
    for (std::optional<TProcess>* process : {&m_ibus, &m_bus}) {
        if (*process) {
            (*process)->Signal(SIGTERM);
            (*process)->Wait();
            process->reset();
        }
    }
}

std::vector<std::string> TInputMethod::DaemonEnv() const
{
    return {SystemPath,
            "DISPLAY=" + m_desktop.Display(),
            "HOME=" + m_scratch,
            "XDG_CONFIG_HOME=" + m_scratch + "/config",
            "XDG_CACHE_HOME=" + m_scratch + "/cache",
            "XDG_DATA_HOME=" + m_scratch + "/data",
            "GSETTINGS_BACKEND=keyfile",
            "DBUS_SESSION_BUS_ADDRESS=" + m_busAddress,
            "IBUS_ADDRESS=" + m_ibusAddress,
            "LANG=C.UTF-8"};
}

std::vector<std::string> TInputMethod::ClientEnv() const
{
    return {"QT_IM_MODULE=ibus", "IBUS_ADDRESS_FILE=" + m_addressFile,
            "DBUS_SESSION_BUS_ADDRESS=" + m_busAddress};
}

std::string TInputMethod::Log() const
{
    return ReadAll(m_scratch + "/bus.log") + ReadAll(m_scratch + "/ibus.log");
}

void TInputMethod::StartBus()
{
    const int log = OpenLog(m_scratch + "/bus.log");
    m_bus.emplace(
        TCommand{.Argv = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + m_busAddress},
                 .Env = {SystemPath},
                 .Cwd = m_scratch,
                 .Output = TOutput::Discard,
                 .StdoutFd = log,
                 .StderrFd = log});
    ::close(log);
    const std::string socket = m_scratch + "/bus";
    if (!WaitFor([&] { return !m_bus->Running() || fs::exists(socket); }) || !m_bus->Running())
        throw std::runtime_error("the session bus did not start: " + Log());
}

void TInputMethod::StartIBus()
{
    // In the foreground, as a child of the test: the daemon and its engine go with it.
    const int log = OpenLog(m_scratch + "/ibus.log");
    m_ibus.emplace(TCommand{.Argv = {"ibus-daemon", "--single", "--panel=disable",
                                     "--emoji-extension=disable", "--address=" + m_ibusAddress},
                            .Env = DaemonEnv(),
                            .Cwd = m_scratch,
                            .Output = TOutput::Discard,
                            .StdoutFd = log,
                            .StderrFd = log});
    ::close(log);
    // The daemon writes its address file once it listens. Qt's IBus client finds the daemon
    // only through that file (named after the machine id and the display), not through
    // IBUS_ADDRESS.
    const std::string folder = m_scratch + "/config/ibus/bus";
    WaitFor([&] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            m_addressFile = entry.path();
        return !m_addressFile.empty() || !m_ibus->Running();
    });
    if (!m_ibus->Running())
        throw std::runtime_error("ibus-daemon ended at start: " + Log());
    if (m_addressFile.empty())
        throw std::runtime_error("ibus-daemon wrote no address file into " + folder + ": " + Log());
}

void TInputMethod::SelectAnthy()
{
    // Setting the engine also asks setxkbmap for the engine's layout, which Anthy names
    // "default"; that part fails and leaves the layout alone, so the answer is read back.
    const bool selected = WaitFor([&] {
        IBus({"engine", "anthy"});
        return IBus({"engine"}) == "anthy\n";
    });
    if (!selected)
        throw std::runtime_error("IBus did not take the Anthy engine: " + Log());
}

std::optional<std::string> TInputMethod::IBus(const std::vector<std::string>& args) const
{
    std::vector<std::string> argv = {"ibus"};
    argv.insert(argv.end(), args.begin(), args.end());
    return m_desktop.Run(argv, DaemonEnv());
}
