// What both engine answer targets check: a reference parse of the answer's
// bytes, and the client's answers against it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/dynamic_body.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <nlohmann/json.hpp>

#include "docker/engine/engine_errors.hpp"
#include "docker/image_engine_reply.hpp"
#include "docker/image_records.hpp"
#include "result.hpp"

namespace engine_oracle {

namespace net = boost::asio;
namespace http = boost::beast::http;

// The same bytes parsed at once, as a reference.
struct reference_answer {
  // Until this is true, `status` stays 0 and `head_size` counts only what the parser took before
  // it stopped.
  bool head_complete = false;
  // Implies `head_complete`; `body` is filled only when the message parsed to its end, so a body
  // cut short leaves it empty.
  bool complete = false;
  unsigned status = 0;
  std::size_t head_size = 0;
  std::string body;
};

inline reference_answer parse_reference(std::string_view answer) {
  reference_answer out;
  boost::beast::error_code ec;
  http::response_parser<http::empty_body> head;
  head.body_limit(boost::none);
  // With eager off, `put` stops behind the head's blank line, so its count is where the body or a
  // raw stream begins.
  head.eager(false);
  out.head_size = head.put(net::buffer(answer.data(), answer.size()), ec);
  out.head_complete = !ec && head.is_header_done();
  if (!out.head_complete) return out;
  out.status = head.get().result_int();

  // A dynamic body reserves nothing for a claimed length.
  http::response_parser<http::dynamic_body> whole;
  // Without this, the parser's default limit would refuse a large body.
  whole.body_limit(boost::none);
  net::const_buffer rest(answer.data(), answer.size());
  while (!whole.is_done()) {
    const std::size_t used = whole.put(rest, ec);
    rest += used;
    // `need_more` only says that the bytes at hand ran out; the check for no progress below
    // decides what that means.
    if (ec == http::error::need_more) ec = {};
    if (ec) return out;
    // No progress with bytes left means the parser is stuck. With none left, the end of input
    // completes a body that has no stated length, but fails one cut short: "Content-Length: 5"
    // with three body bytes returns with `complete` false.
    if (used == 0 && !whole.is_done()) {
      if (rest.size() != 0) return out;
      whole.put_eof(ec);
      if (ec) return out;
      break;
    }
  }
  out.complete = true;
  out.body = boost::beast::buffers_to_string(whole.get().body().data());
  return out;
}

// 101 is not a success here, so callers that expect an upgrade test for it separately.
inline bool is_success(unsigned status) { return status >= 200 && status <= 299; }

inline void expect_failure(const result<std::string>& answer, std::string_view prefix) {
  if (answer.ok() || !answer.error().starts_with(prefix) || answer.error().size() == prefix.size())
    std::abort();
}

inline void check_call(const reference_answer& ref, std::size_t sent,
                       const result<std::string>& answer) {
  // Neither a body nor an error's message can be longer than what was sent.
  constexpr std::size_t longest_prefix = 64;
  if (answer.ok() ? answer->size() > sent : answer.error().size() > sent + longest_prefix)
    std::abort();
  if (ref.head_complete && !is_success(ref.status)) {
    const std::string prefix =
        "Docker responded with status code " + std::to_string(ref.status) + ": ";
    // An error status counts even when its body was cut short, but the exact message can be
    // compared only when the whole body is known.
    if (answer.ok() || !answer.error().starts_with(prefix)) std::abort();
    if (ref.complete && answer.error() != docker::status_error_text(ref.status, ref.body))
      std::abort();
    return;
  }
  if (ref.complete) {
    if (!answer.ok() || *answer != ref.body) std::abort();
    return;
  }
  // Left here are a broken head and a success head whose body broke off; both must fail on the
  // wire.
  expect_failure(answer, "Docker engine connection failed: ");
}

// The keys of `record`, in order, taken from `shape_keys` in its order.
inline bool keys_in_order(const nlohmann::ordered_json& record,
                          const std::vector<std::string>& shape_keys) {
  auto next = shape_keys.begin();
  for (const auto& [key, value] : record.items()) {
    // The search goes on behind the last match, so keys may be missing but not swapped, repeated
    // or unknown: "Id", "RepoTags" passes, "RepoTags", "Id" fails.
    next = std::find(next, shape_keys.end(), key);
    if (next == shape_keys.end()) return false;
    ++next;
  }
  return true;
}

// Ordered objects compare member by member, so a changed order counts as a difference; `dump`
// throws on a string that is not UTF-8.
inline bool reads_back(const nlohmann::ordered_json& sent) {
  return nlohmann::ordered_json::parse(sent.dump()) == sent;
}

// Both record readers get the same reply whatever was asked for, so a refused shape is normal and
// needs only a non-empty text.
inline void check_records(const std::string& body) {
  auto reply = parse_engine_reply(body);
  if (!reply) {
    // The reader may refuse only what the JSON library refuses too.
    if (reply.error().empty() || nlohmann::json::accept(body)) std::abort();
    return;
  }
  static const std::vector<std::string> summary_keys = {
      "Id",         "ParentId",    "RepoTags", "RepoDigests", "Created",  "Size",
      "SharedSize", "VirtualSize", "Labels",   "Containers",  "Manifests"};
  auto images = read_image_summaries(*reply);
  if (images) {
    for (const auto& image : *images) {
      // At least 9 of the 11 keys must be there, so at most two can be left out.
      if (!keys_in_order(image.record, summary_keys) || image.record.size() < 9) std::abort();
      (void)image.repo_tags();
    }
    if (!reads_back(image_summaries_json(*images))) std::abort();
  } else if (images.error().empty()) {
    std::abort();
  }
  auto inspect = read_distribution_inspect(*reply);
  if (inspect) {
    // Two members in order from a list of two keys means that both are present.
    if (!keys_in_order(*inspect, {"Descriptor", "Platforms"}) || inspect->size() != 2 ||
        !reads_back(*inspect))
      std::abort();
  } else if (inspect.error().empty()) {
    std::abort();
  }
}

}  // namespace engine_oracle
