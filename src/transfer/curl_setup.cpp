#include "transfer/curl_setup.hpp"

#include <curl/curl.h>

namespace transfer {

bool curl_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

}  // namespace transfer
