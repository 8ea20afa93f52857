// Our Docker Engine API client: one HTTP/1.1 exchange per request over a new
// local connection, the version prefix added to every path, the request
// time-out counted until the head of the answer, then a bound on each wait
// for more of its body. Any number of tasks may use
// one client at once; it holds its settings and the API version it agreed
// with the engine.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/verb.hpp>

#include "docker/engine/engine_result.hpp"
#include "docker/engine/engine_settings.hpp"
#include "docker/engine/engine_transport.hpp"
#include "result.hpp"

namespace docker {

struct engine_request {
  boost::beast::http::verb method = boost::beast::http::verb::get;
  // Path and query without the version prefix, values already encoded
  // (engine_target.hpp).
  std::string target;
  // Sent as application/json when present.
  std::optional<std::string> json_body = std::nullopt;
};

// A connection that the engine handed over for a raw stream, with the bytes
// that arrived right behind the answer's head.
struct raw_engine_stream {
  engine_stream stream;
  boost::beast::flat_buffer buffered;
};

// The body of an answer whose head reported success, read piece by piece,
// over the engine's connection (engine_body below) or any stream that meets
// the same requirements (engine_transport.hpp). Each read fails with
// body_idle_text (engine_errors.hpp) when no byte comes within `idle_limit`;
// it runs on the stream's own executor, a strand, beside its idle timer.
template <class Stream>
class basic_engine_body {
 public:
  basic_engine_body(Stream stream, std::chrono::nanoseconds idle_limit);

  // The next piece of the body, valid until the next call; nothing once the
  // body has ended; the transport error otherwise.
  boost::asio::awaitable<result<std::optional<std::string_view>>> next();
  // Some of the body written into `room` (not empty) as soon as it is there:
  // how much; 0 once the body has ended; the transport error otherwise.
  boost::asio::awaitable<result<std::size_t>> read_some(std::span<char> room);
  // The body written into `room` until it is full or the body has ended:
  // how much (less than the room only at the end); the transport error
  // otherwise, with what was written lost.
  boost::asio::awaitable<result<std::size_t>> read(std::span<char> room);
  // The whole rest of the body.
  boost::asio::awaitable<result<std::string>> read_all();

  Stream& stream() { return m_stream; }
  // What has arrived and is not yet parsed.
  boost::beast::flat_buffer& buffered() { return m_buffer; }
  boost::beast::http::response_parser<boost::beast::http::buffer_body>& parser() {
    return m_parser;
  }

 private:
  // Some of the body into `room`, or (`whole`) until it is full or the body
  // has ended.
  boost::asio::awaitable<std::optional<result<std::size_t>>> read_on_strand(std::span<char> room,
                                                                            bool whole);

  Stream m_stream;
  std::chrono::nanoseconds m_idle_limit;
  boost::beast::flat_buffer m_buffer;
  boost::beast::http::response_parser<boost::beast::http::buffer_body> m_parser;
  std::vector<char> m_piece;
};

using engine_body = basic_engine_body<engine_stream>;
extern template class basic_engine_body<engine_stream>;

// Writes the request for `target` (version prefix included) on the body's
// connected stream and reads the answer's head; the stream's time limit, if
// any, is cleared then. Succeeds when the head reported success (or 101 when
// `upgrade`) and the body may be read; fails with "Docker responded with
// status code {status}: {message}" and the status for any other status, with
// the transport's text when the exchange broke.
template <class Stream>
boost::asio::awaitable<engine_status> exchange_on(basic_engine_body<Stream>& answer,
                                                  const std::string& target,
                                                  const engine_request& request, bool upgrade);
extern template boost::asio::awaitable<engine_status> exchange_on<engine_stream>(
    engine_body&, const std::string&, const engine_request&, bool);

class engine_client {
 public:
  explicit engine_client(engine_settings settings) : m_settings(std::move(settings)) {}
  engine_client(const engine_client&) = delete;
  engine_client& operator=(const engine_client&) = delete;

  const engine_settings& settings() const { return m_settings; }

  // The request is read while the returned awaitable runs. Keep it in a named
  // variable: GCC 12 destroys class temporaries of a co_await expression
  // twice.

  // The whole body of a successful answer. An answer that is not a success
  // fails with "Docker responded with status code {status}: {message}" and
  // its status.
  boost::asio::awaitable<engine_result<std::string>> call(const engine_request& request) const;
  // A successful answer's body, to be read as it arrives.
  boost::asio::awaitable<engine_result<std::unique_ptr<engine_body>>> open(
      const engine_request& request) const;
  // Asks the engine to take the connection over ("Upgrade: tcp") and answers
  // the raw stream that follows its head.
  boost::asio::awaitable<engine_result<raw_engine_stream>> upgrade(
      const engine_request& request) const;

 private:
  boost::asio::awaitable<engine_result<std::unique_ptr<engine_body>>> exchange(
      const engine_request& request, bool upgrade) const;

  // Runs on the exchange's strand. (co_spawn hands back a value it can make
  // empty first: the optional.)
  boost::asio::awaitable<std::optional<engine_result<std::unique_ptr<engine_body>>>> exchange_head(
      const engine_request& request, bool upgrade) const;

  // The version every path names: the settings' own when they have one;
  // else the one agreed with the engine, asked with an unversioned ping on
  // first use, while no answer has named one, and again after a connection
  // failure or the engine's refusal of the version agreed.
  boost::asio::awaitable<engine_result<std::string>> api_version() const;
  boost::asio::awaitable<engine_result<std::string>> ask_api_version() const;
  // Leaves the version open again, unless another request agreed anew
  // since `named` was read.
  void forget_api_version(const std::string& named) const;

  engine_settings m_settings;
  mutable std::mutex m_version_mutex;
  mutable std::string m_agreed_version;  // guarded by m_version_mutex; empty: not yet asked
};

}  // namespace docker
