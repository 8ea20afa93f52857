// The rule that GTK and WebKit are called on the main thread only. With
// ZEVA_UI_THREAD_CHECKS (a build option, on unless a build turns it off), a
// call from any other thread writes where it was and aborts the process.
#pragma once

namespace shell {

// The calling thread is the thread of GTK from now on.
void mark_ui_thread();

// Aborts unless the caller is the thread of GTK (when the checks are built);
// before any thread is marked (tests without GTK), every thread passes.
void expect_ui_thread(const char* where);

}  // namespace shell
