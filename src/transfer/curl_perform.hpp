// Runs one prepared libcurl transfer to its end on the calling thread, as
// curl_easy_perform does, except that an abort request ends it at once.
#pragma once

#include <curl/curl.h>

#include "transfer/abort_signal.hpp"

namespace transfer {

// The transfer's outcome; CURLE_ABORTED_BY_CALLBACK once the abort was
// requested, before or during the transfer.
CURLcode perform_abortable(CURL* easy, abort_signal& abort);

}  // namespace transfer
