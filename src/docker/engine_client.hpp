// Our Docker Engine API client: one HTTP/1.1 exchange per request over a new
// local connection, the version prefix added to every path, the request
// time-out counted until the head of the answer. Any number of tasks may use
// one client at once; it holds nothing but its settings.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/verb.hpp>

#include "docker/engine_settings.hpp"
#include "docker/engine_transport.hpp"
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

// The body of an answer whose head reported success, read piece by piece.
class engine_body {
 public:
  explicit engine_body(engine_stream stream);

  // The next piece of the body, valid until the next call; nothing once the
  // body has ended; the transport error otherwise.
  boost::asio::awaitable<result<std::optional<std::string_view>>> next();
  // The whole rest of the body.
  boost::asio::awaitable<result<std::string>> read_all();

 private:
  friend class engine_client;

  engine_stream m_stream;
  boost::beast::flat_buffer m_buffer;
  boost::beast::http::response_parser<boost::beast::http::buffer_body> m_parser;
  std::vector<char> m_piece;
};

class engine_client {
 public:
  explicit engine_client(engine_settings settings) : m_settings(std::move(settings)) {}

  const engine_settings& settings() const { return m_settings; }

  // The request is read while the returned awaitable runs. Keep it in a named
  // variable: GCC 12 destroys class temporaries of a co_await expression
  // twice.

  // The whole body of a successful answer. An answer that is not a success
  // fails with "Docker responded with status code {status}: {message}".
  boost::asio::awaitable<result<std::string>> call(const engine_request& request) const;
  // A successful answer's body, to be read as it arrives.
  boost::asio::awaitable<result<std::unique_ptr<engine_body>>> open(const engine_request& request) const;
  // Asks the engine to take the connection over ("Upgrade: tcp") and answers
  // the raw stream that follows its head.
  boost::asio::awaitable<result<raw_engine_stream>> upgrade(const engine_request& request) const;

 private:
  boost::asio::awaitable<result<std::unique_ptr<engine_body>>> exchange(const engine_request& request,
                                                                       bool upgrade) const;

  boost::asio::awaitable<struct head_outcome> exchange_head(const engine_request& request,
                                                           bool upgrade) const;

  engine_settings m_settings;
};

}  // namespace docker
