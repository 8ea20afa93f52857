#include "docker/engine_client.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include "docker/engine_errors.hpp"

namespace docker {

namespace net = boost::asio;
namespace http = boost::beast::http;

namespace {

// The body is read in pieces of this size, as the attach reader reads its
// stream. Most answers are a few hundred bytes; a megabyte buffer for each
// request cost more to allocate and clear than the whole exchange.
constexpr std::size_t piece_size = 64 * 1024;
// An error answer longer than this is cut; its message is all we keep.
constexpr std::size_t error_body_limit = 64 * 1024;

bool is_success(unsigned status) { return status >= 200 && status <= 299; }

}  // namespace

engine_body::engine_body(engine_stream stream) : m_stream(std::move(stream)), m_piece(piece_size) {
  m_parser.body_limit(boost::none);
}

net::awaitable<result<std::optional<std::string_view>>> engine_body::next() {
  while (!m_parser.is_done()) {
    auto& body = m_parser.get().body();
    body.data = m_piece.data();
    body.size = m_piece.size();
    // Some of the body, as soon as it is there: a whole read would wait until
    // the piece is full, and hold back a stream of small items such as pull
    // progress until the end.
    auto [ec, read] = co_await http::async_read_some(m_stream, m_buffer, m_parser);
    if (ec == http::error::need_buffer) ec = {};
    if (ec) co_return fail(transport_error_text(ec));
    std::size_t got = m_piece.size() - m_parser.get().body().size;
    if (got != 0) co_return std::optional<std::string_view>(std::string_view(m_piece.data(), got));
  }
  co_return std::optional<std::string_view>();
}

net::awaitable<result<std::string>> engine_body::read_all() {
  std::string all;
  for (;;) {
    auto piece = co_await next();
    if (!piece) co_return std::move(piece).take_failure();
    if (!*piece) co_return std::move(all);
    all.append(**piece);
  }
}

// What the head phase of an exchange leaves: the answer, or the error text.
struct head_outcome {
  std::unique_ptr<engine_body> answer;
  std::string error;
};

net::awaitable<result<std::unique_ptr<engine_body>>> engine_client::exchange(
    const engine_request& request, bool upgrade) const {
  // The time-out timer must not complete beside the operation it limits.
  auto strand = net::make_strand(co_await net::this_coro::executor);
  head_outcome outcome =
      co_await net::co_spawn(strand, exchange_head(request, upgrade), net::use_awaitable);
  if (!outcome.answer) co_return fail(std::move(outcome.error));
  co_return std::move(outcome.answer);
}

net::awaitable<head_outcome> engine_client::exchange_head(const engine_request& request,
                                                          bool upgrade) const {
  auto connected = co_await open_engine_stream(m_settings.host, m_settings.request_timeout);
  if (!connected) co_return head_outcome{nullptr, connected.error()};
  auto answer = std::make_unique<engine_body>(std::move(*connected));

  std::string target = "/v" + m_settings.api_version + request.target;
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
      std::get<0>(co_await http::async_write(answer->m_stream, head));
  if (write_ec) co_return head_outcome{nullptr, transport_error_text(write_ec)};
  boost::system::error_code read_ec = std::get<0>(
      co_await http::async_read_header(answer->m_stream, answer->m_buffer, answer->m_parser));
  if (read_ec) co_return head_outcome{nullptr, transport_error_text(read_ec)};
  clear_time_limit(answer->m_stream);

  unsigned status = answer->m_parser.get().result_int();
  if (upgrade && status == 101) co_return head_outcome{std::move(answer), {}};
  if (!is_success(status)) {
    std::string body;
    while (body.size() < error_body_limit) {
      auto piece = co_await answer->next();
      if (!piece || !*piece) break;
      body.append(**piece);
    }
    co_return head_outcome{nullptr, status_error_text(status, body)};
  }
  co_return head_outcome{std::move(answer), {}};
}

net::awaitable<result<std::string>> engine_client::call(const engine_request& request) const {
  auto answer = co_await exchange(request, false);
  if (!answer) co_return std::move(answer).take_failure();
  co_return co_await (*answer)->read_all();
}

net::awaitable<result<std::unique_ptr<engine_body>>> engine_client::open(
    const engine_request& request) const {
  co_return co_await exchange(request, false);
}

net::awaitable<result<raw_engine_stream>> engine_client::upgrade(const engine_request& request) const {
  auto answer = co_await exchange(request, true);
  if (!answer) co_return std::move(answer).take_failure();
  engine_body& body = **answer;
  co_return raw_engine_stream{std::move(body.m_stream), std::move(body.m_buffer)};
}

}  // namespace docker
