#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT into a call on the GUI thread. The signal handler only
// writes one byte into a socket pair; a notifier on the other end runs the callback from the
// event loop, where closing windows and writing files is safe.
class TSignalBridge final : public QObject {
    Q_OBJECT
public:
    TSignalBridge(QObject* owner, std::function<void(int signal)> onSignal);
    ~TSignalBridge() override;

private:
    void Drain();

    std::function<void(int)> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};
