#include "api/http_transfer.hpp"

#include "tls/extra_ca.hpp"

#include <cctype>
#include <chrono>
#include <memory>
#include <string_view>

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "config/settings.hpp"
#include "transfer/curl_perform.hpp"
#include "transfer/curl_setup.hpp"
#include "trim.hpp"

namespace api {
namespace {

struct easy_deleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct list_deleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using header_list = std::unique_ptr<curl_slist, list_deleter>;

bool append(header_list& list, const std::string& line) {
  curl_slist* head = curl_slist_append(list.get(), line.c_str());
  if (!head) return false;
  (void)list.release();
  list.reset(head);
  return true;
}

struct exchange {
  CURL* handle = nullptr;
  bool head_only = false;
  bool head_arrived = false;
  std::chrono::steady_clock::time_point head_deadline;
  bool head_timed_out = false;
  std::string content_type;
  std::string body;
};

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// One header line of the reply. The head is complete at the blank line that
// ends the head of a final (not 1xx) reply.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& x = *static_cast<exchange*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  if (starts_with_ignoring_case(line, "http/")) {
    x.content_type.clear();
  } else if (starts_with_ignoring_case(line, "content-type:")) {
    x.content_type = std::string(trim(line.substr(13)));
  } else if (line == "\r\n" || line == "\n") {
    long code = 0;
    curl_easy_getinfo(x.handle, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 200) {
      x.head_arrived = true;
      // Returning less than was given ends the exchange here.
      if (x.head_only) return 0;
    }
  }
  return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& x = *static_cast<exchange*>(user);
  if (x.head_only) return 0;
  x.body.append(data, size * count);
  return size * count;
}

// Called by libcurl about once a second and whenever data moves: ends an
// exchange whose head is late.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& x = *static_cast<exchange*>(user);
  if (x.head_arrived || std::chrono::steady_clock::now() < x.head_deadline) return 0;
  x.head_timed_out = true;
  return 1;
}

std::string header_line(const http_header& header) {
  // libcurl sends a header with an empty value only in the form "Name;".
  if (header.value.empty()) return header.name + ";";
  return header.name + ": " + header.value;
}

std::string cause(CURLcode code, const std::string& url) {
  return std::string(curl_easy_strerror(code)) + " for url (" + url + ")";
}

}  // namespace

result<http_reply> perform_transfer(const http_request& request, transfer::abort_signal* abort) {
  if (!transfer::curl_ready())
    return fail("Failed to send request: " + cause(CURLE_FAILED_INIT, request.url));
  std::unique_ptr<CURL, easy_deleter> handle(curl_easy_init());
  if (!handle) return fail("Failed to send request: " + cause(CURLE_FAILED_INIT, request.url));
  CURL* h = handle.get();

  header_list headers;
  for (const auto& header : request.headers) {
    if (!append(headers, header_line(header))) {
      return fail("Failed to send request: " + cause(CURLE_OUT_OF_MEMORY, request.url));
    }
  }
  // No "Expect: 100-continue" for large bodies: the body goes out at once.
  if (!append(headers, "Expect:")) {
    return fail("Failed to send request: " + cause(CURLE_OUT_OF_MEMORY, request.url));
  }

  exchange x;
  x.handle = h;
  x.head_only = request.head_only;
  x.head_deadline = std::chrono::steady_clock::now() + request.limits.head;
  const std::string extra_ca = config::setting("EXTRA_CA_FILE");

  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  // The sign-in carries a password: plain HTTP and every other scheme are
  // refused.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &x);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &x);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.limits.connect.count()));
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, request.limits.low_speed_bytes);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME,
                   static_cast<long>(request.limits.low_speed_time.count()));
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &x);
  // Where libcurl's TLS library keeps the system's store apart (Windows),
  // that store is used too.
  curl_easy_setopt(h, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
  if (!extra_ca.empty()) {
    // A TLS library that cannot take the extra CA fails the request rather
    // than go on without it.
    if (const CURLcode set = trust_extra_ca(h, extra_ca); set != CURLE_OK) {
      return fail("Failed to send request: " + cause(set, request.url));
    }
  }
  if (request.method == "POST") {
    // libcurl reads the body from the request itself; it is not copied.
    static const char no_body[] = "";
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body ? request.body->size() : 0));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body ? request.body->data() : no_body);
  } else {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }

  transfer::abort_signal never;
  CURLcode code = transfer::perform_abortable(h, abort ? *abort : never);
  // A late head reads as the client's own time-outs do.
  if (x.head_timed_out) code = CURLE_OPERATION_TIMEDOUT;
  if (code != CURLE_OK && !(x.head_only && x.head_arrived)) {
    const char* step = x.head_arrived ? "Failed to read response: " : "Failed to send request: ";
    return fail(step + cause(code, request.url));
  }
  http_reply reply;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
  reply.content_type = std::move(x.content_type);
  reply.body = std::move(x.body);
  return reply;
}

}  // namespace api
