// The byte stream to the local Docker Engine. Each platform's transport
// header defines `engine_stream`, an Asio stream whose operations complete
// with error-code tuples by default and which has expires_after() and
// expires_never() as Beast's basic_stream has; its source file defines the
// two functions below.
#pragma once

#include <chrono>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "docker/engine/engine_result.hpp"

#ifdef _WIN32
#include "docker/engine/engine_transport_windows.hpp"
#else
#include "docker/engine/engine_transport_unix.hpp"
#endif

namespace docker {

// The local engine's address: unix:///var/run/docker.sock, or on Windows
// npipe:////./pipe/docker_engine.
std::string default_engine_host();

// A stream connected to `host` within `limit`, or the connection's failure
// with its fault (an address of another kind: other). Run it, and every
// operation under a time limit, on a strand: the stream's timer completes on
// the awaiting coroutine's executor, concurrently with the operation
// otherwise.
boost::asio::awaitable<engine_result<engine_stream>> open_engine_stream(
    std::string host, std::chrono::nanoseconds limit);

// Later operations fail with the time-out once `limit` has passed.
inline void limit_time(engine_stream& stream, std::chrono::nanoseconds limit) {
  stream.expires_after(limit);
}
inline void clear_time_limit(engine_stream& stream) { stream.expires_never(); }

}  // namespace docker
