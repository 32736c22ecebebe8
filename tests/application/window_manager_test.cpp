// Whether a window manager runs on an X display, told by what managers leave
// on the screen: an EWMH manager's check window, which the root names and
// which names itself, or an ICCCM manager's WM_S0 selection. What a manager
// that died leaves behind is not taken for one.
#include "platform/desktop/window_manager.h"
#include "virtual_screen.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const std::string& name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// Returns once the server has done everything asked of it on c.
void sync(xcb_connection_t* c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void setWindowProperty(xcb_connection_t* c, xcb_window_t on, xcb_atom_t property, xcb_window_t value)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, on, property, XCB_ATOM_WINDOW, 32, 1, &value);
}

// A client of the display that leaves marks of a manager as a row says.
struct Client {
    xcb_connection_t* c;
    xcb_window_t root;
    xcb_window_t newWindow()
    {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        return w;
    }
    // An EWMH manager's check window: one that names itself, and that the
    // root names.
    xcb_window_t checkWindow()
    {
        const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
        const xcb_window_t w = newWindow();
        setWindowProperty(c, w, check, w);
        setWindowProperty(c, root, check, w);
        return w;
    }
};

TEST(WindowManagerTest, AManagerIsSeenByTheMarksItLeavesOnTheScreen)
{
    VirtualScreen screen;
    ASSERT_TRUE(screen.start());
    const QByteArray display = screen.display().toLatin1();

    const struct {
        const char* what;
        std::function<void(Client&)> leave;
        bool runs;
    } rows[] = {
        {"a bare screen", [](Client&) {}, false},
        {"an EWMH manager's check window", [](Client& x) { x.checkWindow(); }, true},
        {"the root naming a window that does not name itself",
         [](Client& x) { setWindowProperty(x.c, x.root, atom(x.c, "_NET_SUPPORTING_WM_CHECK"), x.newWindow()); },
         false},
        {"the root naming a window that is gone", [](Client& x) { xcb_destroy_window(x.c, x.checkWindow()); }, false},
        {"an ICCCM manager's selection",
         [](Client& x) {
             xcb_set_selection_owner(x.c, x.newWindow(), atom(x.c, "WM_S0"), XCB_CURRENT_TIME);
         },
         true},
    };
    for (const auto& row : rows) {
        Client x{xcb_connect(display.constData(), nullptr), XCB_WINDOW_NONE};
        ASSERT_EQ(xcb_connection_has_error(x.c), 0) << row.what;
        x.root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
        row.leave(x);
        sync(x.c);
        EXPECT_EQ(rvl::windowManagerRunsOn(display), std::optional<bool>(row.runs)) << row.what;
        // The root's property outlives the client; its windows and selection do not.
        xcb_delete_property(x.c, x.root, atom(x.c, "_NET_SUPPORTING_WM_CHECK"));
        sync(x.c);
        xcb_disconnect(x.c);
    }
    EXPECT_EQ(rvl::windowManagerRunsOn(":" + QByteArray::number(1 << 20)), std::nullopt) << "a display that is not there";
}

}  // namespace
