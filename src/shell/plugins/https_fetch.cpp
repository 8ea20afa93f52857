#include "shell/plugins/https_fetch.hpp"

#include "tls/extra_ca.hpp"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <exception>
#include <iostream>
#include <memory>

#include "transfer/curl_perform.hpp"
#include "transfer/curl_setup.hpp"

namespace shell::plugins {
namespace {

struct transfer {
  const fetch_options* options;
  CURL* curl;
  std::string body;
  bool started = false;
  bool too_large = false;
  long status = 0;
  // Why a progress report failed; an exception never crosses libcurl.
  std::string report_failure;
};

bool success(long status) { return status >= 200 && status <= 299; }

std::size_t take_data(transfer* t, char* data, std::size_t n) {
  if (t->body.size() + n > t->options->max_bytes) {
    t->too_large = true;
    return 0;
  }
  if (!t->started) {
    t->started = true;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &t->status);
    if (!success(t->status)) return 0;  // no body of an error answer is taken
    curl_off_t length = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (t->options->on_start) {
      t->options->on_start(length >= 0
                               ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                               : std::nullopt);
    }
  }
  t->body.append(data, n);
  if (t->options->on_chunk) t->options->on_chunk(n);
  return n;
}

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<transfer*>(user);
  try {
    return take_data(t, data, size * count);
  } catch (const std::exception& e) {
    t->report_failure = std::string("the progress report failed: ") + e.what();
  } catch (...) {
    t->report_failure = "the progress report failed";
  }
  std::cerr << t->report_failure << std::endl;
  return 0;  // ends the transfer
}

}  // namespace

result<std::string> https_get(const std::string& url, const fetch_options& options) {
  if (!::transfer::curl_ready()) return fail("the HTTP client did not start");
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return fail("the HTTP client did not start");
  transfer t{&options, curl.get(), {}};
  char error[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, options.connect_timeout_s);
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, options.stall_timeout_s);
  curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "ZevaAI-updater");
  if (!options.extra_ca_file.empty()) {
    trust_extra_ca(curl.get(), options.extra_ca_file);
  }

  ::transfer::abort_signal never;
  CURLcode code = ::transfer::perform_abortable(curl.get(), options.abort ? *options.abort : never);
  if (!t.report_failure.empty()) return fail(std::move(t.report_failure));
  if (t.started && !success(t.status))
    return fail("the server answered " + std::to_string(t.status));
  if (t.too_large)
    return fail("the answer is larger than " + std::to_string(options.max_bytes) + " bytes");
  if (code != CURLE_OK)
    return fail(*error ? std::string(error) : std::string(curl_easy_strerror(code)));
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  if (!success(status)) return fail("the server answered " + std::to_string(status));
  return std::move(t.body);
}

}  // namespace shell::plugins
