// The members of basic_engine_body and exchange_on, for the files that
// instantiate them with a stream: engine_client.cpp for the engine's
// connection.
#pragma once

#include <optional>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/read_size.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include "docker/engine/engine_client.hpp"
#include "docker/engine/engine_errors.hpp"
#include "docker/engine/idle_watchdog.hpp"

namespace docker {

namespace engine_exchange_sizes {

// The body is read in pieces of this size, as the attach reader reads its
// stream. Most answers are a few hundred bytes; a megabyte buffer for each
// request cost more to allocate and clear than the whole exchange.
inline constexpr std::size_t piece_size = 64 * 1024;
// The most one read of the stream takes before it is parsed. Each read is a
// wake-up or two on the workers, so a large body must not come in small
// reads (it came in 516-byte ones, the room the head left in the buffer,
// when Beast chose the size); a local socket holds about 200 KiB when the
// reader falls behind.
inline constexpr std::size_t read_room = 256 * 1024;
// An error answer longer than this is cut; its message is all we keep.
inline constexpr std::size_t error_body_limit = 64 * 1024;

}  // namespace engine_exchange_sizes

template <class Stream>
basic_engine_body<Stream>::basic_engine_body(Stream stream, std::chrono::nanoseconds idle_limit)
    : m_stream(std::move(stream)),
      m_idle_limit(idle_limit),
      m_piece(engine_exchange_sizes::piece_size) {
  m_buffer.reserve(engine_exchange_sizes::read_room);
  m_parser.body_limit(boost::none);
}

template <class Stream>
boost::asio::awaitable<result<std::size_t>> basic_engine_body<Stream>::read_some(
    std::span<char> room) {
  // Some of the body, as soon as it is there: a whole read would wait until
  // the room is full, and hold back a stream of small items such as pull
  // progress until the end.
  // (co_spawn hands back a value it can make empty first: the optional.)
  std::optional<result<std::size_t>> outcome = co_await boost::asio::co_spawn(
      m_stream.get_executor(), read_on_strand(room, false), boost::asio::use_awaitable);
  co_return std::move(*outcome);
}

template <class Stream>
boost::asio::awaitable<result<std::size_t>> basic_engine_body<Stream>::read(std::span<char> room) {
  // One trip to the strand for the whole room, not one for each read.
  std::optional<result<std::size_t>> outcome = co_await boost::asio::co_spawn(
      m_stream.get_executor(), read_on_strand(room, true), boost::asio::use_awaitable);
  co_return std::move(*outcome);
}

template <class Stream>
boost::asio::awaitable<std::optional<result<std::size_t>>>
basic_engine_body<Stream>::read_on_strand(std::span<char> room, bool whole) {
  namespace http = boost::beast::http;
  auto& body = m_parser.get().body();
  body.data = room.data();
  body.size = room.size();
  // All that has arrived is parsed at once, chunk headers and all, not one
  // part of it for each call.
  m_parser.eager(true);
  // Its timer completes on the stream's strand, so it cannot close the
  // stream beside this. Between calls the body may wait as long as its
  // reader likes.
  idle_watchdog<Stream> idle(m_stream, m_idle_limit);
  while (!m_parser.is_done()) {
    if (m_buffer.size() > 0) {
      boost::system::error_code ec;
      m_buffer.consume(m_parser.put(m_buffer.data(), ec));
      if (ec == http::error::need_more || ec == http::error::need_buffer) ec = {};
      if (ec) co_return fail(transport_error_text(ec));
      const std::size_t got = room.size() - body.size;
      if (body.size == 0 || (got != 0 && !whole)) co_return got;
      if (m_parser.is_done()) break;
    }
    auto [ec, read] = co_await m_stream.async_read_some(
        m_buffer.prepare(boost::beast::read_size(m_buffer, engine_exchange_sizes::read_room)));
    m_buffer.commit(read);
    if (read > 0) idle.progressed();
    if (idle.fired()) co_return fail(body_idle_text(m_idle_limit));
    if (ec == boost::asio::error::eof) {
      // A body without a length ends with the connection; any other is cut.
      ec = {};
      m_parser.put_eof(ec);
    }
    if (ec) co_return fail(transport_error_text(ec));
  }
  co_return room.size() - body.size;
}

template <class Stream>
boost::asio::awaitable<result<std::optional<std::string_view>>> basic_engine_body<Stream>::next() {
  auto got = co_await read_some(m_piece);
  if (!got) co_return std::move(got).take_failure();
  if (*got == 0) co_return std::optional<std::string_view>();
  co_return std::optional<std::string_view>(std::string_view(m_piece.data(), *got));
}

template <class Stream>
boost::asio::awaitable<result<std::string>> basic_engine_body<Stream>::read_all() {
  std::string all;
  for (;;) {
    auto piece = co_await next();
    if (!piece) co_return std::move(piece).take_failure();
    if (!*piece) co_return std::move(all);
    all.append(**piece);
  }
}

template <class Stream>
boost::asio::awaitable<engine_status> exchange_on(basic_engine_body<Stream>& answer,
                                                  const std::string& target,
                                                  const engine_request& request, bool upgrade) {
  namespace http = boost::beast::http;
  http::request<http::string_body> head(request.method, target, 11);
  head.set(http::field::host, "docker");
  head.set(http::field::user_agent, "zeva-ai");
  if (upgrade) {
    head.set(http::field::connection, "Upgrade");
    head.set(http::field::upgrade, "tcp");
  }
  if (request.json_body) {
    head.set(http::field::content_type, "application/json");
    head.body() = *request.json_body;
  }
  head.prepare_payload();

  boost::system::error_code write_ec =
      std::get<0>(co_await http::async_write(answer.stream(), head));
  if (write_ec) co_return fail(transport_error_text(write_ec));
  boost::system::error_code read_ec = std::get<0>(
      co_await http::async_read_header(answer.stream(), answer.buffered(), answer.parser()));
  if (read_ec) co_return fail(transport_error_text(read_ec));
  answer.stream().expires_never();

  unsigned status = answer.parser().get().result_int();
  if (upgrade && status == 101) co_return done{};
  if (status < 200 || status > 299) {
    std::string body;
    while (body.size() < engine_exchange_sizes::error_body_limit) {
      auto piece = co_await answer.next();
      if (!piece || !*piece) break;
      body.append(**piece);
    }
    co_return engine_failure{status_error_text(status, body), status};
  }
  co_return done{};
}

}  // namespace docker
