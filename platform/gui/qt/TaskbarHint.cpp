/*
 * Marks an X11 window to be left out of task bars and pagers, in one of two ways. A visible
 * window's state is changed by a message to the window manager; a hidden one's is written into its
 * property directly. Both need the same three atoms, and without an X11 connection or one of the
 * atoms nothing is done.
 */
#include "TaskbarHint.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t StateAdd = 1;
constexpr uint32_t SourceApplication = 1;
// Counted in 32-bit units, as the property request wants it, so this many atoms and not bytes.
constexpr uint32_t LongestStateList = 64;

// xcb hands out replies from malloc(), so they are released with free(); a null reply is left
// alone.
template <typename T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    // The 0 asks the server to create a name it does not know yet, so no atom comes back only when
    // the request fails.
    const TReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The root window of the screen that holds `window`.
xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window)
{
    const TReply<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
    return reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
}

} // namespace

void SkipTaskbarAndPager(QWindow& window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // winId() makes the native window if there is none yet, so there is an id to set the property
    // on.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t wanted[] = {Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 Atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE || wanted[0] == XCB_ATOM_NONE || wanted[1] == XCB_ATOM_NONE)
        return;
    if (window.isVisible()) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = state;
        // One message carries up to two states, so both are added together.
        event.data.data32[0] = StateAdd;
        event.data.data32[1] = wanted[0];
        event.data.data32[2] = wanted[1];
        event.data.data32[3] = SourceApplication;
        // The message goes to the root window with the substructure masks, which is where a window
        // manager listens for such requests.
        xcb_send_event(connection, 0, RootOf(connection, id),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        // Before the mapping the state is the window's own property, which the window manager
        // reads when it takes the window on; Qt adds its own entries to those it finds there.
        std::vector<xcb_atom_t> atoms;
        const TReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, LongestStateList),
                nullptr),
            &std::free);
        // A window without the property answers with another type and format, and the list stays
        // empty.
        if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* found = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
            atoms.assign(found, found + reply->value_len);
        }
        // Only absent atoms are added, so a second call does not lengthen the list: one foreign
        // entry gives three atoms, both times.
        for (xcb_atom_t atom : wanted)
            if (std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
                atoms.push_back(atom);
        // Replacing writes the whole list, which is why the entries found were read first.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(atoms.size()), atoms.data());
    }
    // xcb buffers requests; without the flush they could wait there until something else is sent.
    xcb_flush(connection);
}
