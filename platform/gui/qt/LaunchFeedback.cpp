/*
 * Builds the startup notification message that ends a launch and broadcasts it to the X11 root
 * window as a series of client messages. The sender gives up quietly without an X11 connection, an
 * id, a screen or the two atoms. Otherwise it creates a throwaway window to identify the series,
 * sends the chunks in order, destroys the window and flushes.
 */
#include "LaunchFeedback.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr size_t ChunkSize = 20;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    // The reply is allocated by xcb and owned by the caller, hence free as the deleter; a failed
    // request yields null and becomes XCB_ATOM_NONE.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace

std::vector<std::array<char, 20>> LaunchEndMessage(const std::string& startupId)
{
    // Values with a space, a quote or a backslash are quoted, with those two escaped.
    std::string value = "\"";
    for (char c : startupId) {
        if (c == '"' || c == '\\')
            value += '\\';
        value += c;
    }
    value += '"';
    std::string message = "remove: ID=" + value;
    message += '\0';
    std::vector<std::array<char, ChunkSize>> chunks;
    for (size_t at = 0; at < message.size(); at += ChunkSize) {
        // Zero-filled, so a short last chunk is padded: a 10-character id without escapes makes 11
        // + 12 + 1 = 24 bytes, two chunks, the second with 4 bytes and 16 zeros.
        std::array<char, ChunkSize> chunk{};
        const size_t n = std::min(ChunkSize, message.size() - at);
        std::memcpy(chunk.data(), message.data() + at, n);
        chunks.push_back(chunk);
    }
    return chunks;
}

void EndLaunchFeedback(const std::string& startupId)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || startupId.empty())
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(connection, "_NET_STARTUP_INFO");
    if (!screen || begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE)
        return;
    // The messages name a window of the sender's own; a small unmapped one serves.
    const xcb_window_t sender = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, sender, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    bool first = true;
    for (const auto& chunk : LaunchEndMessage(startupId)) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        // Only the first chunk carries the begin type, which marks where a new message starts.
        event.type = first ? begin : more;
        std::memcpy(event.data.data8, chunk.data(), chunk.size());
        xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
        first = false;
    }
    xcb_destroy_window(connection, sender);
    // xcb buffers requests; without the flush they could stay unsent.
    xcb_flush(connection);
}
