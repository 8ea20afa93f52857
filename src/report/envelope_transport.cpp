#include "report/envelope_transport.hpp"

#include "tls/extra_ca.hpp"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>

#include "report/envelope.hpp"
#include "transfer/curl_setup.hpp"

namespace report {
namespace {

// No single report waits longer than this for the service, closing or not.
constexpr std::chrono::milliseconds request_limit{30'000};
// How long one wait for network activity lasts before the deadline is checked.
constexpr std::chrono::milliseconds poll_slice{250};

CURLM* multi_of(void* handle) { return static_cast<CURLM*>(handle); }

size_t discard_body(char*, size_t size, size_t count, void*) { return size * count; }

struct easy_deleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct list_deleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

envelope_transport::envelope_transport(const report_dsn& dsn, std::string extra_ca_file)
    : m_url(envelope_url(dsn)),
      m_auth_header("X-Sentry-Auth: " + auth_header_value(dsn)),
      m_extra_ca_file(std::move(extra_ca_file)) {
  transfer::curl_ready();
  m_multi = curl_multi_init();
}

envelope_transport::~envelope_transport() { curl_multi_cleanup(multi_of(m_multi)); }

void envelope_transport::interrupt() { curl_multi_wakeup(multi_of(m_multi)); }

status envelope_transport::post(const std::string& envelope,
                                const std::function<clock::time_point()>& give_up_at) {
  std::unique_ptr<CURL, easy_deleter> easy(curl_easy_init());
  curl_slist* raw_headers =
      curl_slist_append(nullptr, "Content-Type: application/x-sentry-envelope");
  std::unique_ptr<curl_slist, list_deleter> headers(raw_headers);
  if (raw_headers) raw_headers = curl_slist_append(raw_headers, m_auth_header.c_str());
  // No "Expect: 100-continue" round trip before the body.
  if (raw_headers) raw_headers = curl_slist_append(raw_headers, "Expect:");
  if (!easy || !m_multi || !raw_headers) return fail("crash report not sent: out of memory");

  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, m_url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_POSTFIELDS, envelope.data());
  curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(envelope.size()));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request_limit.count()));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, discard_body);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!m_extra_ca_file.empty()) {
    trust_extra_ca(e, m_extra_ca_file);
  }

  CURLM* multi = multi_of(m_multi);
  curl_multi_add_handle(multi, e);
  bool gave_up = false;
  for (int running = 1;;) {
    curl_multi_perform(multi, &running);
    if (running == 0) break;
    const auto now = clock::now();
    const auto deadline = give_up_at();
    if (now >= deadline) {
      gave_up = true;
      break;
    }
    const auto wait = std::min<clock::duration>(poll_slice, deadline - now);
    const auto wait_ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait_ms), nullptr);
  }

  CURLcode code = CURLE_OK;
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == e) code = message->data.result;
  }
  curl_multi_remove_handle(multi, e);

  if (gave_up) return fail("crash report not sent: the shutdown time ran out");
  if (code != CURLE_OK)
    return fail(std::string("crash report not sent: ") + curl_easy_strerror(code));
  long http_status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &http_status);
  if (http_status < 200 || http_status > 299) {
    return fail("crash report not sent: the report service answered HTTP " +
                std::to_string(http_status));
  }
  return ok_status();
}

}  // namespace report
