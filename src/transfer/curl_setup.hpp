// libcurl's process-wide set-up, done once before the first handle of any of
// its users (account requests, update downloads, error reports).
#pragma once

namespace transfer {

// Any thread. Whether libcurl is ready; the set-up runs on the first call.
bool curl_ready();

}  // namespace transfer
