#include "docker/engine/engine_transport.hpp"

#include <sys/socket.h>

#include <cerrno>

#include "docker/engine/engine_errors.hpp"
#include "docker/engine/engine_settings.hpp"

namespace docker {

namespace net = boost::asio;

namespace {

// Connects without waiting. A local socket connects at once or not at all:
// one whose queue of connections is full refuses with "Resource temporarily
// unavailable", which a waiting connect would take for a connection in
// progress and then report as made, though the socket never connected.
boost::system::error_code connect_at_once(engine_stream::socket_type& socket,
                                          const net::local::stream_protocol::endpoint& endpoint) {
  boost::system::error_code ec;
  socket.open(endpoint.protocol(), ec);
  if (!ec) socket.non_blocking(true, ec);
  if (ec) return ec;
  if (::connect(socket.native_handle(), endpoint.data(), static_cast<socklen_t>(endpoint.size())) !=
      0) {
    return {errno, boost::system::system_category()};
  }
  socket.non_blocking(false, ec);
  return ec;
}

}  // namespace

std::string default_engine_host() { return "unix:///var/run/docker.sock"; }

net::awaitable<engine_result<engine_stream>> open_engine_stream(std::string host,
                                                                std::chrono::nanoseconds limit) {
  const auto path = unix_socket_path(host);
  if (!path) {
    co_return fail("Unsupported Docker host " + host + ": only unix:// addresses work here");
  }
  engine_stream stream(engine_executor(co_await net::this_coro::executor));
  if (auto ec = connect_at_once(stream.socket(), net::local::stream_protocol::endpoint(*path))) {
    co_return connection_failure(host, ec);
  }
  limit_time(stream, limit);
  co_return std::move(stream);
}

}  // namespace docker
