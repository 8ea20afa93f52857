#include "docker/engine_client.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/strand.hpp>

#include "docker/engine_exchange_members.hpp"

namespace docker {

namespace net = boost::asio;
namespace http = boost::beast::http;

template class basic_engine_body<engine_stream>;
template net::awaitable<std::string> exchange_on<engine_stream>(engine_body&, const std::string&,
                                                                const engine_request&, bool);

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
  const std::string target = "/v" + m_settings.api_version + request.target;
  std::string error = co_await exchange_on(*answer, target, request, upgrade);
  if (!error.empty()) co_return head_outcome{nullptr, std::move(error)};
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
  co_return raw_engine_stream{std::move(body.stream()), std::move(body.buffered())};
}

}  // namespace docker
