/*
 * The signal's number itself travels through the socket pair, so Drain() can tell the callback
 * which signal came. The pair is global because a plain signal handler is given no context, which
 * leaves room for one bridge at a time. The handlers go in last and come out first, so they run
 * only while the pair is open.
 */
#include "TSignalBridge.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_fds[2] = {-1, -1};
constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};

void OnSignal(int signal)
{
    // The interrupted code may be about to read errno, which write() can overwrite.
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    // Async-signal-safe: one write; a full socket just means a close is on its way already.
    [[maybe_unused]] const ssize_t n = ::write(g_fds[1], &byte, 1);
    errno = saved;
}

} // namespace

TSignalBridge::TSignalBridge(QObject* owner, std::function<void(int)> onSignal)
    : QObject(owner), m_onSignal(std::move(onSignal))
{
    // Without a pair the signals keep the handling they had, and the callback is never run.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(g_fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { Drain(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : Signals)
        ::sigaction(signal, &action, nullptr);
}

TSignalBridge::~TSignalBridge()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : Signals)
        ::sigaction(signal, &action, nullptr);
    delete m_notifier;
    for (int& fd : g_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TSignalBridge::Drain()
{
    char bytes[16];
    ssize_t n;
    // The socket does not block, so read() gives -1 once it is empty and the loop ends.
    while ((n = ::read(g_fds[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            if (m_onSignal)
                m_onSignal(bytes[i]);
}
