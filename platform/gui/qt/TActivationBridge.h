#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;
class TActivationChannel;

// Turns the requests of second starts (see TActivationChannel) into calls on the GUI thread:
// a notifier on the channel's socket takes each request from the event loop and hands its
// activation token ("" for none) to the callback.
class TActivationBridge final : public QObject {
    Q_OBJECT
public:
    /// Listens in the guard's open folder `folder`, held by this process; without a socket
    /// there, no request ever comes.
    TActivationBridge(int folder, std::function<void(const std::string& token)> onRequest);
    ~TActivationBridge() override;

private:
    void Drain();

    std::unique_ptr<TActivationChannel> m_channel;
    std::function<void(const std::string&)> m_onRequest;
    QSocketNotifier* m_notifier = nullptr;
};
