#include "docker/engine_transport.hpp"


#include "docker/engine_errors.hpp"

namespace docker {

namespace net = boost::asio;

std::string default_engine_host() { return "unix:///var/run/docker.sock"; }

net::awaitable<result<engine_stream>> open_engine_stream(std::string host,
                                                         std::chrono::nanoseconds limit) {
  constexpr std::string_view scheme = "unix://";
  if (!host.starts_with(scheme)) {
    co_return fail("Unsupported Docker host " + host + ": only unix:// addresses work here");
  }
  std::string path = host.substr(scheme.size());
  engine_stream stream(engine_executor(co_await net::this_coro::executor));
  limit_time(stream, limit);
  auto [ec] = co_await stream.async_connect(net::local::stream_protocol::endpoint(path));
  if (ec) co_return fail(connection_error_text(host, ec));
  co_return std::move(stream);
}

}  // namespace docker
