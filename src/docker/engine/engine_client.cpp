#include "docker/engine/engine_client.hpp"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/strand.hpp>

#include "docker/engine/engine_exchange_members.hpp"

namespace docker {

namespace net = boost::asio;

template class basic_engine_body<engine_stream>;
template net::awaitable<engine_status> exchange_on<engine_stream>(engine_body&, const std::string&,
                                                                  const engine_request&, bool);

namespace {

// The newest API version this client speaks, and what an engine that names
// none speaks.
constexpr std::string_view newest_api_version = "1.47";
constexpr std::string_view unnamed_api_version = "1.24";

using version_pair = std::pair<unsigned, unsigned>;

// "1.41" as (1, 41); nothing for any other text.
std::optional<version_pair> version_numbers(std::string_view text) {
  unsigned major = 0, minor = 0;
  const char* end = text.data() + text.size();
  auto [after_major, e1] = std::from_chars(text.data(), end, major);
  if (e1 != std::errc{} || after_major == end || *after_major != '.') return std::nullopt;
  auto [after_minor, e2] = std::from_chars(after_major + 1, end, minor);
  if (e2 != std::errc{} || after_minor != end) return std::nullopt;
  return version_pair{major, minor};
}

// The lower of the newest version this client speaks and the engine's.
std::string agreed_version(version_pair engine) {
  const version_pair newest = *version_numbers(newest_api_version);
  if (engine > newest) engine = newest;
  return std::to_string(engine.first) + "." + std::to_string(engine.second);
}

// Whether an error answer refuses the version the request named, as engines
// word it: "client version 1.24 is too old. Minimum supported API version is
// 1.44", "... is too new. Maximum supported API version is 1.43", "client is
// newer than server (client API version: 1.25, ...)". Read loosely: a wrong
// guess costs one more ping.
bool refuses_api_version(unsigned status, std::string_view text) {
  if (status < 400 || status > 499) return false;
  return boost::algorithm::icontains(text, "client version") ||
         boost::algorithm::icontains(text, "api version");
}

}  // namespace

net::awaitable<engine_result<std::unique_ptr<engine_body>>> engine_client::exchange(
    const engine_request& request, bool upgrade) const {
  // The time-out timer must not complete beside the operation it limits.
  auto strand = net::make_strand(co_await net::this_coro::executor);
  std::optional<engine_result<std::unique_ptr<engine_body>>> outcome =
      co_await net::co_spawn(strand, exchange_head(request, upgrade), net::use_awaitable);
  co_return std::move(*outcome);
}

net::awaitable<engine_result<std::string>> engine_client::api_version() const {
  if (!m_settings.api_version.empty()) co_return m_settings.api_version;
  {
    std::lock_guard lock(m_version_mutex);
    if (!m_agreed_version.empty()) co_return m_agreed_version;
  }
  // Requests that start together may each ask; they agree on what the
  // engine says, and the last answer stays.
  auto asked = co_await ask_api_version();
  if (!asked) co_return std::move(asked).take_engine_failure();
  std::lock_guard lock(m_version_mutex);
  m_agreed_version = *asked;
  co_return std::move(*asked);
}

void engine_client::forget_api_version(const std::string& named) const {
  std::lock_guard lock(m_version_mutex);
  // Another request may have agreed anew since this one named it.
  if (m_agreed_version == named) m_agreed_version.clear();
}

// As the Docker tools negotiate: the API-Version header of an unversioned
// ping, whatever its status. A successful ping that names none comes from an
// engine older than the header. Any other answer that names none (a proxy,
// an engine still starting) agrees nothing: the request fails with it, and
// the next one asks again.
net::awaitable<engine_result<std::string>> engine_client::ask_api_version() const {
  auto connected = co_await open_engine_stream(m_settings.host, m_settings.request_timeout);
  if (!connected) co_return std::move(connected).take_engine_failure();
  engine_body answer(std::move(*connected), m_settings.body_idle_timeout);
  const engine_request ping{.target = "/_ping"};
  auto pinged = co_await exchange_on(answer, ping.target, ping, false);
  if (!pinged && pinged.http_status() == 0) co_return std::move(pinged).take_engine_failure();
  const auto& head = answer.parser().get();
  auto header = head.find("API-Version");
  if (header != head.end()) {
    if (auto named =
            version_numbers(std::string_view(header->value().data(), header->value().size())))
      co_return agreed_version(*named);
  }
  if (!pinged) co_return std::move(pinged).take_engine_failure();
  co_return agreed_version(*version_numbers(unnamed_api_version));
}

net::awaitable<std::optional<engine_result<std::unique_ptr<engine_body>>>>
engine_client::exchange_head(const engine_request& request, bool upgrade) const {
  using outcome = engine_result<std::unique_ptr<engine_body>>;
  auto version = co_await api_version();
  if (!version) co_return outcome(std::move(version).take_engine_failure());
  auto connected = co_await open_engine_stream(m_settings.host, m_settings.request_timeout);
  if (!connected) {
    // The engine that comes back may be another one.
    forget_api_version(*version);
    co_return outcome(std::move(connected).take_engine_failure());
  }
  auto answer = std::make_unique<engine_body>(std::move(*connected), m_settings.body_idle_timeout);
  const std::string target = "/v" + *version + request.target;
  auto exchanged = co_await exchange_on(*answer, target, request, upgrade);
  if (!exchanged) {
    // An engine updated in place, or one that stood in for it while it
    // started: the next request asks again.
    if (refuses_api_version(exchanged.http_status(), exchanged.error()))
      forget_api_version(*version);
    co_return outcome(std::move(exchanged).take_engine_failure());
  }
  co_return outcome(std::move(answer));
}

net::awaitable<engine_result<std::string>> engine_client::call(
    const engine_request& request) const {
  auto answer = co_await exchange(request, false);
  if (!answer) co_return std::move(answer).take_engine_failure();
  co_return co_await (*answer)->read_all();
}

net::awaitable<engine_result<std::unique_ptr<engine_body>>> engine_client::open(
    const engine_request& request) const {
  co_return co_await exchange(request, false);
}

net::awaitable<engine_result<raw_engine_stream>> engine_client::upgrade(
    const engine_request& request) const {
  auto answer = co_await exchange(request, true);
  if (!answer) co_return std::move(answer).take_engine_failure();
  engine_body& body = **answer;
  co_return raw_engine_stream{std::move(body.stream()), std::move(body.buffered())};
}

}  // namespace docker
