#include "TActivationBridge.h"

#include "TActivationChannel.h"

#include <QSocketNotifier>

TActivationBridge::TActivationBridge(int folder, std::function<void(const std::string&)> onRequest)
    : m_channel(std::make_unique<TActivationChannel>(folder)), m_onRequest(std::move(onRequest))
{
    if (!m_channel->Listening())
        return;
    m_notifier = new QSocketNotifier(m_channel->Fd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { Drain(); });
}

TActivationBridge::~TActivationBridge()
{
    delete m_notifier;
}

void TActivationBridge::Drain()
{
    // Several starts in a row bring the window forward once: only the newest token counts,
    // the launcher's older ones are spent.
    const std::vector<std::string> tokens = m_channel->TakeRequests();
    if (!tokens.empty() && m_onRequest)
        m_onRequest(tokens.back());
}
