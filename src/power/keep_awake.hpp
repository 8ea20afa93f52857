// Keeps the machine and the display awake for the life of the process.
#pragma once

namespace power {

// Asks the system, once at start-up, not to sleep and not to turn the display
// off while the process runs. The request is never withdrawn. It gives no
// answer: a system that refuses or cannot be reached is left as it is. The
// request does not end with the calling thread, which may end at once.
void keep_awake();

}  // namespace power
