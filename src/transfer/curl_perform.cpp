#include "transfer/curl_perform.hpp"

#include <memory>

namespace transfer {
namespace {

struct multi_deleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// How long one wait for network activity may last; libcurl's own time-outs
// shorten it when they fall due earlier.
constexpr int poll_ms = 1000;

}  // namespace

CURLcode perform_abortable(CURL* easy, abort_signal& abort) {
  std::unique_ptr<CURLM, multi_deleter> multi(curl_multi_init());
  if (!multi) return CURLE_OUT_OF_MEMORY;
  if (curl_multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode code = CURLE_OK;
  {
    CURLM* m = multi.get();
    waker_scope wake(abort, [m] { curl_multi_wakeup(m); });
    for (int running = 1;;) {
      if (abort.requested()) {
        code = CURLE_ABORTED_BY_CALLBACK;
        break;
      }
      if (const CURLMcode step = curl_multi_perform(m, &running); step != CURLM_OK) {
        code = CURLE_FAILED_INIT;
        break;
      }
      if (running == 0) {
        int left = 0;
        code = CURLE_GOT_NOTHING;
        while (CURLMsg* message = curl_multi_info_read(m, &left)) {
          if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            code = message->data.result;
        }
        break;
      }
      if (curl_multi_poll(m, nullptr, 0, poll_ms, nullptr) != CURLM_OK) {
        code = CURLE_FAILED_INIT;
        break;
      }
    }
  }
  curl_multi_remove_handle(multi.get(), easy);
  return code;
}

}  // namespace transfer
