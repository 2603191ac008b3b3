#pragma once
// The desktop's session bus, reached only where the session has one. Asked for a bus that is
// not there, the D-Bus libraries start one themselves ("dbus-launch --autolaunch"): a daemon or
// a defunct process left per run and a "~/.dbus/" folder outside the XDG folders.

namespace kh {

// Whether the session has a bus to reach: its address is in the environment
// (DBUS_SESSION_BUS_ADDRESS), or the user's bus socket is in the runtime folder
// ($XDG_RUNTIME_DIR/bus), where the libraries look next. Without either, nothing may ask the
// libraries for the session bus.
bool HasSessionBus();

} // namespace kh
