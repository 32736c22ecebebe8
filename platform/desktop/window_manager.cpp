/*
 * Asks the X server, over a short-lived xcb connection of its own, whether a window manager is
 * present. windowManagerRunsOn() connects and learns the default screen, then managerRuns() tries
 * the check-window property first and the selection owner second. A request that fails counts as
 * no sign of a manager, whereas a failed connection gives an empty result, which
 * windowsCanBeMinimised() turns into yes.
 */
#include "platform/desktop/window_manager.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace rvl {
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The atom of that name, or none when no client has made it yet.
xcb_atom_t existingAtom(xcb_connection_t* c, const std::string& name)
{
    // The 1 asks for existing atoms only: the probe adds no name to the server, and a missing atom
    // already shows that nobody uses it.
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.c_str()), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window a WINDOW property of window holds, or none.
xcb_window_t windowProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &std::free);
    // A property that is not set still gets a reply, with type none and no value, so check before
    // copying four bytes out.
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32
        || xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t)))
        return XCB_WINDOW_NONE;
    xcb_window_t value;
    std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    return value;
}

bool managerRuns(xcb_connection_t* c, int screenNumber)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    // Screen 0 takes no step and screen 1 takes one; a number past the list leaves no root to ask.
    if (!screens.rem)
        return false;
    const xcb_window_t root = screens.data->root;

    const xcb_atom_t check = existingAtom(c, "_NET_SUPPORTING_WM_CHECK");
    if (check != XCB_ATOM_NONE) {
        const xcb_window_t window = windowProperty(c, root, check);
        if (window != XCB_WINDOW_NONE && windowProperty(c, window, check) == window)
            return true;
    }
    const xcb_atom_t selection = existingAtom(c, "WM_S" + std::to_string(screenNumber));
    if (selection == XCB_ATOM_NONE)
        return false;
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace

std::optional<bool> windowManagerRunsOn(const QByteArray& display)
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    std::optional<bool> runs;
    // xcb_connect() never returns null: a failed connection is an error object that still has to
    // be disconnected.
    if (!xcb_connection_has_error(c))
        runs = managerRuns(c, screenNumber);
    xcb_disconnect(c);
    return runs;
}

bool windowsCanBeMinimised()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    // A display that cannot be asked is left to minimise as before.
    return windowManagerRunsOn(QByteArray()).value_or(true);
}

}  // namespace rvl
