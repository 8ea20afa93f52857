// The desktop session's message bus.
#pragma once

namespace desktop_bus {

// Whether a session bus is there to talk to: named by the environment, or
// at its usual place in the user's runtime folder. Without one, asking GIO
// for the session bus would launch a bus of its own (dbus-launch) only for
// this process.
bool session_bus_present();

}  // namespace desktop_bus
