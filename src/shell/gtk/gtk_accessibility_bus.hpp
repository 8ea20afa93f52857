// The desktop's accessibility bus, started ahead of the web view.
#pragma once

namespace shell::gtk {

// WebKit asks the session bus for the accessibility bus's address when it
// starts the page's process, and waits for the answer on the main thread.
// Where that bus does not run yet (a fresh session, a start at sign-in) the
// session bus launches it then, with the window waiting. Asked for here, at
// the start, on a thread of its own, it starts while the display and the
// page are set up. Nothing is asked without a session bus, or when the
// environment names the accessibility bus already.
void start_accessibility_bus();

}  // namespace shell::gtk
