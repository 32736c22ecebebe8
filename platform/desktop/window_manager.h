#pragma once
// Whether this desktop can minimise a window. On X only a window manager
// iconifies one: without it, a window asked to minimise stays on the screen
// while Qt and the browser take it for minimised, so its page stops painting
// and the window stays blank until something shows it again.
#include <QByteArray>

#include <optional>

namespace rvl {

// False only on an X display where no window manager runs; every other
// platform minimises as Qt does.
bool windowsCanBeMinimised();

// Whether a window manager runs on the X display named (empty: $DISPLAY): an
// EWMH manager, whose check window on the root names itself (a manager that
// died leaves the root's property behind), or an ICCCM one, which owns the
// WM_S<screen> selection. Empty when the display cannot be reached.
std::optional<bool> windowManagerRunsOn(const QByteArray& display);

}  // namespace rvl
